#pragma once
// Turns a text into a bar pattern string in one symbology and paints that pattern. Each family
// of symbologies has its own source file (TwoOfFive, Code39, Code93, Code128, Msi, Postnet,
// Codabar, EanUpc); the painting is in BarPainter.
//
// Pattern alphabet: '0'..'3' spaces, '5'..'8' bars, 'A'..'D' half-height bars,
// of width class 1..4 (moduleWidths[0..3] pixels). Anything else is invalid.
#include <cstdint>
#include <string>
#include <string_view>

#include "BarvelSymbology.h"

namespace mq::barvel {

class BarBitmap;

class BarcodeEncoder {
 public:
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t moduleWidth = 1;
  std::string text;
  double ratio = 2.0;
  int32_t symbology = static_cast<int32_t>(Symbology::Ean13);  // any index: out of range is refused
  bool checksum = false;       // Code 39's modulo-43 character; the library never sets it
  int32_t checksumMethod = 1;  // 0 none, 1 modulo 10
  uint8_t moduleWidths[4] = {0, 0, 0, 0};

  // Why the last encodePattern gave no usable pattern (empty when it did), in words for the
  // user (UTF-8), naming the character and its position where one character is the cause.
  std::string refusal;
  // How many bytes encode() trimmed off the front: positions in refusals count in the text given.
  size_t textOffset = 0;

  // Clamps `ratio` for the symbology and derives the four element widths.
  void computeModuleWidths();
  // Trims the text for digit-only symbologies, then encodes it.
  std::string encode();
  // The bar pattern of `text` in `symbology`; empty (with `refusal` set) when
  // the text cannot be encoded or the index is out of range.
  std::string encodePattern();
  // The symbology's name as the table has it.
  const char* name() const;
  // Paints `pattern` into `canvas` from x = 0; -1 for an empty pattern or an
  // invalid character, else the lower edge of the last element (every element
  // reaches the baseline: half-height bars stand on it).
  int32_t drawPattern(std::string_view pattern, BarBitmap& canvas) const;
  // The same painting, done once per kind of row: with `top` 0 every row of the
  // canvas is either reached by half-height bars (the lowest 2·height/5 + 1 rows)
  // and equals `lower`, or is not and equals `upper`. Both rows are `width` bytes.
  // `extent`, when given, receives the column from which on nothing is painted.
  int32_t drawPatternRows(std::string_view pattern, uint8_t* upper, uint8_t* lower,
                          int32_t width, int32_t* extent = nullptr) const;

  std::string padLeftZeros(size_t n) const;
  static std::string mod10CheckDigit(std::string_view digits);
  // The check digit step: digits unchanged (method 0), with a modulo-10 digit
  // appended (method 1), empty for any other method.
  std::string checkDigitStep(std::string_view digits) const;
  // Width digits 1..4, alternately bar and space starting with a bar.
  static std::string widthsToPattern(std::string_view widths);
  static void appendWidths(std::string& pattern, std::string_view widths);
  static void appendWidths(std::string& pattern, const char* widths);

 private:
  bool requireDigits();
  std::string refuse(std::string why);
  // Refuses the character at text[i]: "<name> 只能编码<holds>：第<n>个字符 <c>".
  std::string refuseAt(size_t i, const char* holds);
  // The text spelt out in the base symbology's characters by its full-ASCII table (codes 0 to
  // 127), then encoded by `base`; refused, naming the character, for a byte above 127.
  std::string fullAscii(const char* const (&table)[128], std::string (BarcodeEncoder::*base)(std::string_view));
  // The EAN/UPC digits with their check digit: `length` - 1 digits or fewer get it appended (after
  // leading zeros), `length` digits have it verified; empty (refused) otherwise.
  std::string checkedDigits(size_t length);

  // TwoOfFive.cpp
  std::string interleaved2of5();
  std::string industrial2of5();
  std::string matrix2of5();
  // Code39.cpp
  std::string code39Plain();
  std::string code39(std::string_view data);
  std::string code39FullAscii();
  // Code93.cpp
  std::string code93Plain();
  std::string code93(std::string_view data);
  std::string code93FullAscii();
  // Msi.cpp, Postnet.cpp, Codabar.cpp
  std::string msi();
  std::string postnet();
  std::string codabar();
  // Code128.cpp
  // Code128A/B/C (start 103, 104, 105): one set throughout.
  std::string code128Fixed(int start);
  std::string code128Auto();
  // EAN128A/B/C (start 103, 104, 105): GS1-128 with FNC1 after the start and for every 0x1D.
  std::string gs1_128(int start);
  // EanUpc.cpp
  std::string ean8();
  std::string ean13();
  std::string upcA();
  std::string upcE(bool numberSystem1);
  std::string supplement2();
  std::string supplement5();
};

}  // namespace mq::barvel
