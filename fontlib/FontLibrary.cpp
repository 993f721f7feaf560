#include "fontlib/FontLibrary.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fontlib/FontTask.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Message.h"
#include "platform/Ui.h"
#include "platform/UiText.h"

namespace mq {
namespace {

std::size_t glyphBytes(int32_t height, int32_t width) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>((height + 7) / 8);
}

constexpr std::size_t recordBytesOf(std::span<const int32_t> heights, bool square) {
  std::size_t sum = 0;
  for (int32_t h : heights) sum += static_cast<std::size_t>(square ? h : h / 2) * static_cast<std::size_t>((h + 7) / 8);
  return sum;
}

static_assert(recordBytesOf(kChineseHeights, true) == 11960);
static_assert(recordBytesOf(kEnglishHeights, false) == 5992);

}  // namespace

GlyphSlot LibraryLayout::slot(int sizeIndex) const {
  if (sizeIndex < 0 || sizeIndex >= sizes()) throw std::out_of_range("glyph size index");
  GlyphSlot s;
  for (int i = 0; i <= sizeIndex; ++i) {
    s.offset += s.bytes;
    s.height = heights[static_cast<std::size_t>(i)];
    s.width = widthOf(s.height);
    s.bytes = glyphBytes(s.height, s.width);
  }
  return s;
}

int LibraryLayout::sizeIndex(int32_t height) const {
  auto it = std::find(heights.begin(), heights.end(), height);
  return it == heights.end() ? -1 : static_cast<int>(it - heights.begin());
}

const LibraryLayout& chineseLayout() {
  static const LibraryLayout layout{LibraryKind::Chinese, {'C', ':'}, kChineseHeights,
                                    recordBytesOf(kChineseHeights, true), kChineseCharacters};
  return layout;
}

const LibraryLayout& englishLayout() {
  static const LibraryLayout layout{LibraryKind::English, {'E', ':'}, kEnglishHeights,
                                    recordBytesOf(kEnglishHeights, false), kEnglishCharacters};
  return layout;
}

const LibraryLayout& layoutOf(LibraryKind kind) {
  return kind == LibraryKind::Chinese ? chineseLayout() : englishLayout();
}

void packGlyph(const MonoBitmap& glyph, std::span<uint8_t> out) {
  const int32_t w = glyph.width(), h = glyph.height();
  const std::size_t column = static_cast<std::size_t>((h + 7) / 8);
  if (out.size() != static_cast<std::size_t>(w) * column) throw std::invalid_argument("glyph slot size");
  std::fill(out.begin(), out.end(), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = glyph.row(y);
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (y % 8));
    uint8_t* byte = out.data() + y / 8;
    for (int32_t x = 0; x < w; ++x)
      if (row[x] == kMonoBlack) byte[static_cast<std::size_t>(x) * column] |= bit;
  }
}

MonoBitmap unpackGlyph(std::span<const uint8_t> packed, int32_t width, int32_t height) {
  MonoBitmap out(width, height, kMonoWhite);
  const std::size_t column = static_cast<std::size_t>((height + 7) / 8);
  if (packed.size() < static_cast<std::size_t>(width) * column) throw std::invalid_argument("glyph slot size");
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y)
      if (packed[static_cast<std::size_t>(x) * column + static_cast<std::size_t>(y / 8)] & (0x80u >> (y % 8)))
        out.set(x, y, kMonoBlack);
  return out;
}

void GlyphLibrary::clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

std::span<uint8_t> GlyphLibrary::record(int r) {
  if (r < 0 || r >= kLibraryRecords) throw std::out_of_range("library record");
  return std::span<uint8_t>(bytes_).subspan(static_cast<std::size_t>(r) * layout_.recordBytes, layout_.recordBytes);
}

std::span<const uint8_t> GlyphLibrary::record(int r) const {
  if (r < 0 || r >= kLibraryRecords) throw std::out_of_range("library record");
  return std::span<const uint8_t>(bytes_).subspan(static_cast<std::size_t>(r) * layout_.recordBytes,
                                                  layout_.recordBytes);
}

std::span<uint8_t> GlyphLibrary::glyph(int r, int sizeIndex) {
  GlyphSlot s = layout_.slot(sizeIndex);
  return record(r).subspan(s.offset, s.bytes);
}

std::span<const uint8_t> GlyphLibrary::glyph(int r, int sizeIndex) const {
  GlyphSlot s = layout_.slot(sizeIndex);
  return record(r).subspan(s.offset, s.bytes);
}

std::string hzkBytes(const FontLibraries& libs, CharType type) {
  const GlyphLibrary& lib = libs.of(libraryOf(type));
  std::string out;
  out.reserve(2 + lib.bytes().size());
  out.append(lib.layout().tag, 2);
  out.append(reinterpret_cast<const char*>(lib.bytes().data()), lib.bytes().size());
  return out;
}

std::string hzkFileFilter() { return uiGbk("FontLibrary", "文件类型(*.hzk)|*.hzk||"); }

bool SaveFontLibrary(const FontLibraries& libs, CharType type, const std::string& path, Ui& ui,
                     FontTaskObserver* observer, std::string* error) {
  if (observer) observer->status(sayGbk(Msg::FontSaving));
  std::string why;
  if (!writeFileAtomic(path, hzkBytes(libs, type), &why)) {
    // The old file, if there was one, is still whole.
    std::string text = sayGbk(Msg::FontSaveFailed, {utf8ToGbkLossy(path), utf8ToGbkLossy(why)});
    if (observer) observer->status(text);
    ui.error(text, sayGbk(Msg::CaptionReminder));
    if (error) *error = path + ": " + why;
    return false;
  }
  if (observer) observer->status(sayGbk(Msg::FontSaved));
  return true;
}

}  // namespace mq
