// A real decoder as the client: zxing-cpp reads the pictures that Make writes.
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using namespace barvel_test;

namespace {

constexpr int kQuiet = 10;  // modules of white on either side
constexpr int kScale = 3;   // pixels per module

// Lays the pictures side by side (gap modules apart) inside a quiet zone, scaled up.
std::vector<uint8_t> scaled(const std::vector<Picture>& parts, int gap, int& w, int& h) {
  int modules = 2 * kQuiet;
  for (size_t i = 0; i < parts.size(); ++i) modules += parts[i].width + (i ? gap : 0);
  w = modules * kScale;
  h = 0;
  for (const Picture& p : parts) h = std::max(h, p.height);
  std::vector<uint8_t> lum(static_cast<size_t>(w) * h, 255);
  int x0 = kQuiet;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) x0 += gap;
    const Picture& p = parts[i];
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int k = 0; k < kScale; ++k)
          lum[static_cast<size_t>(y) * w + (x0 + x) * kScale + k] = p.at(x, y);
    x0 += p.width;
  }
  return lum;
}

class BarcodeDecode : public ScratchDir {
 protected:
  Picture make(const std::string& text, int symbology, int height = 60) {
    const std::string out = file("d.bmp");
    EXPECT_GE(Library::get().make(text.c_str(), symbology, height, out.c_str()), 0) << text;
    return parseBmp(readFile(out));
  }
  ZXing::Result read(const std::vector<Picture>& parts, ZXing::BarcodeFormat format,
                     ZXing::DecodeHints hints = {}, int gap = 0) {
    int w = 0, h = 0;
    const std::vector<uint8_t> lum = scaled(parts, gap, w, h);
    hints.setFormats(format);
    return ZXing::ReadBarcode({lum.data(), w, h, ZXing::ImageFormat::Lum}, hints);
  }
};

struct DecodeCase {
  int symbology;
  std::string text;
  ZXing::BarcodeFormat format;
  std::string decoded;  // what a scanner reports
};

TEST_F(BarcodeDecode, DecoderReadsBackEverySymbologyItSupports) {
  using F = ZXing::BarcodeFormat;
  const std::vector<DecodeCase> cases = {
      {0, "1234567890", F::ITF, "1234567890"},
      {0, "  00123456  ", F::ITF, "00123456"},
      {3, "CODE-39 $/+%.", F::Code39, "CODE-39 $/+%."},
      {5, "HELLO 123 !\"#_", F::Code128, "HELLO 123 !\"#_"},
      {6, "Hello, World ~{|}", F::Code128, "Hello, World ~{|}"},
      {7, "1234567890", F::Code128, "1234567890"},
      {7, "123", F::Code128, "0123"},
      {8, "CODE 93-$/+%.", F::Code93, "CODE 93-$/+%."},
      {9, "Code 93: a~{}@`", F::Code93, "Code 93: a~{}@`"},
      {12, "0123456789-$:/.+", F::Codabar, "0123456789-$:/.+"},
      {13, "96385074", F::EAN8, "96385074"},
      {14, "5901234123457", F::EAN13, "5901234123457"},
      {14, "036000291452", F::EAN13, "0036000291452"},
      {15, "036000291452", F::UPCA, "036000291452"},
      {16, "1234565", F::UPCE, "01234565"},
      {16, "4567802", F::UPCE, "04567802"},
      {16, "0000000", F::UPCE, "00000000"},
      {20, "0112345678901231", F::Code128, "0112345678901231"},
      {21, "Hello", F::Code128, "Hello"},
      {22, "0112345678901231", F::Code128, "0112345678901231"},
      {23, "AB1234CD", F::Code128, "AB1234CD"},
      {23, "AB123", F::Code128, "AB123"},
      {23, "12345", F::Code128, "012345"},
      {23, "Lot 2024-05-17 #42 ok", F::Code128, "Lot 2024-05-17 #42 ok"},
      {23, "abc123456789xyz", F::Code128, "abc123456789xyz"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.symbology) + " " + c.text);
    const ZXing::Result r = read({make(c.text, c.symbology)}, c.format);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.text(), c.decoded);
  }
}

TEST_F(BarcodeDecode, Gs1StartIsReadAsFnc1) {
  const ZXing::Result a = read({make("0112345678901231", 20)}, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(a.isValid());
  EXPECT_EQ(a.symbologyIdentifier(), "]C1");
  const ZXing::Result b = read({make("0112345678901231", 21)}, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(b.isValid());
  EXPECT_EQ(b.symbologyIdentifier(), "]C0");
}

TEST_F(BarcodeDecode, Code39FullAsciiInExtendedMode) {
  ZXing::DecodeHints hints;
  hints.setTryCode39ExtendedMode(true);
  const std::string text = "Hello, World! a~{|}@`\t";
  const ZXing::Result r = read({make(text, 4)}, ZXing::BarcodeFormat::Code39, hints);
  ASSERT_TRUE(r.isValid());
  EXPECT_EQ(r.text(), text);
}

TEST_F(BarcodeDecode, UpcENumberSystemOne) {
  const ZXing::Result r = read({make("1234562", 17)}, ZXing::BarcodeFormat::UPCE);
  ASSERT_TRUE(r.isValid());
  EXPECT_EQ(r.text(), "11234562");
}

TEST_F(BarcodeDecode, AddOnsAfterAnEan13) {
  ZXing::DecodeHints hints;
  hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
  for (const auto& [sym, addOn] : std::vector<std::pair<int, std::string>>{
           {18, "12"}, {18, "07"}, {19, "51234"}, {19, "90000"}}) {
    SCOPED_TRACE(addOn);
    const ZXing::Result r =
        read({make("5901234123457", 14), make(addOn, sym)}, ZXing::BarcodeFormat::EAN13, hints, 9);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.text(), "5901234123457 " + addOn);
  }
}

}  // namespace
