#pragma once
// The machines' dot-matrix font libraries: the fixed record layouts of the Chinese and the English
// library, the glyph packing, the two buffers the program owns, and the ".hzk" file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Raster.h"

namespace mq {

class Ui;
class FontTaskObserver;

// The dialog's character types, in the order its combo box lists them.
enum class CharType { English = 0, Chinese = 1, Matrix = 2 };

// Which library a type fills, saves and downloads: the English one for English characters only.
enum class LibraryKind { Chinese, English };
inline LibraryKind libraryOf(CharType t) { return t == CharType::English ? LibraryKind::English : LibraryKind::Chinese; }

inline constexpr int kLibraryRecords = 100;       // records in either buffer
inline constexpr int kChineseCharacters = 100;    // a Chinese text holds exactly this many
inline constexpr int kEnglishCharacters = 95;     // 0x20 .. 0x7E

// Glyph heights in dots, ascending; a Chinese glyph is square, an English one half as wide.
inline constexpr std::array<int32_t, 15> kChineseHeights = {16, 24, 32, 40, 48, 56, 64, 72,
                                                            80, 88, 96, 104, 112, 120, 128};
inline constexpr std::array<int32_t, 16> kEnglishHeights = {12, 16, 24, 32, 40, 48, 56, 64,
                                                            72, 80, 88, 96, 104, 112, 120, 128};

// Where a glyph lives in its record and how big it is.
struct GlyphSlot {
  int32_t height = 0, width = 0;
  std::size_t offset = 0;  // in the record
  std::size_t bytes = 0;   // width x ceil(height / 8)
};

// One library's fixed layout.
struct LibraryLayout {
  LibraryKind kind;
  char tag[2];                        // the file's first two bytes
  std::span<const int32_t> heights;
  std::size_t recordBytes;
  int usedRecords;                    // records a download sends
  int32_t widthOf(int32_t height) const { return kind == LibraryKind::Chinese ? height : height / 2; }
  int sizes() const { return static_cast<int>(heights.size()); }
  GlyphSlot slot(int sizeIndex) const;
  std::size_t bytes() const { return recordBytes * kLibraryRecords; }
  // The size index of a height, -1 when the library has no such size.
  int sizeIndex(int32_t height) const;
};

const LibraryLayout& chineseLayout();  // 11960-byte records, tag "C:"
const LibraryLayout& englishLayout();  // 5992-byte records, tag "E:"
const LibraryLayout& layoutOf(LibraryKind kind);

// Packs a glyph raster of exactly the slot's size column by column, left to right, each column
// ceil(h / 8) bytes, row y in bit 7 - y % 8 of byte y / 8; a pixel that is exactly black is ink.
void packGlyph(const MonoBitmap& glyph, std::span<uint8_t> out);
// The reverse, for previews: ink is black on white.
MonoBitmap unpackGlyph(std::span<const uint8_t> packed, int32_t width, int32_t height);

// One library buffer: 100 records of the layout's size, allocated once and never moved.
class GlyphLibrary {
 public:
  explicit GlyphLibrary(const LibraryLayout& layout) : layout_(layout), bytes_(layout.bytes(), 0) {}
  GlyphLibrary(const GlyphLibrary&) = delete;
  GlyphLibrary& operator=(const GlyphLibrary&) = delete;

  const LibraryLayout& layout() const { return layout_; }
  void clear();
  std::span<uint8_t> record(int r);
  std::span<const uint8_t> record(int r) const;
  std::span<uint8_t> glyph(int r, int sizeIndex);
  std::span<const uint8_t> glyph(int r, int sizeIndex) const;
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  const LibraryLayout& layout_;
  std::vector<uint8_t> bytes_;
};

class ChineseLibrary : public GlyphLibrary {
 public:
  ChineseLibrary() : GlyphLibrary(chineseLayout()) {}
};

class EnglishLibrary : public GlyphLibrary {
 public:
  EnglishLibrary() : GlyphLibrary(englishLayout()) {}
};

// Both libraries, owned once by the program (the main frame) and cleared whenever the font
// output dialog opens; generation fills them, saving and downloading read them.
class FontLibraries {
 public:
  ChineseLibrary chinese;
  EnglishLibrary english;

  void clear() {
    chinese.clear();
    english.clear();
  }
  GlyphLibrary& of(LibraryKind k) { return k == LibraryKind::Chinese ? static_cast<GlyphLibrary&>(chinese) : english; }
  const GlyphLibrary& of(LibraryKind k) const {
    return k == LibraryKind::Chinese ? static_cast<const GlyphLibrary&>(chinese) : english;
  }
};

// The ".hzk" file of a type: the tag ("C:" for every type but English, else "E:") and the buffer.
std::string hzkBytes(const FontLibraries& libs, CharType type);

// The save box's filter.
std::string hzkFileFilter();

// Writes the ".hzk" file of the type whole or not at all, with the status texts "正在保存字库文件。。。"
// and "字库文件保存完毕！"; a failure is told through `ui` (caption "提醒") and returns false.
bool SaveFontLibrary(const FontLibraries& libs, CharType type, const std::string& path, Ui& ui,
                     FontTaskObserver* observer = nullptr, std::string* error = nullptr);

}  // namespace mq
