#pragma once
// Fonts from a Windows-style font description, on FreeType and fontconfig, with the metrics that
// label documents were laid out with: cell height = ascent + descent, a line's width is the sum of
// its advances (each rounded up to whole pixels), monochrome glyphs drawn black on an opaque white
// cell. Lines are drawn upright; callers turn the result by quarter turns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Raster.h"

namespace mq {

// The stored font description of an element.
struct LogFont {
  int32_t height = 0;       // < 0: em height in pixels; > 0: cell height; 0: 16 pixels
  int32_t width = 0;        // average character width in pixels; 0: the face's own
  int32_t escapement = 0;   // tenths of a degree; the program turns rasters itself
  int32_t orientation = 0;
  int32_t weight = 0;       // 400 normal, 700 bold; 0 normal
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;      // 134: GB2312 (Chinese)
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;     // GBK bytes, at most 31
  bool operator==(const LogFont&) const = default;
};

inline constexpr uint8_t kGb2312Charset = 134;

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const TextExtent&) const = default;
};

// A font made from a LogFont at one size, ready to measure and draw. Cheap to keep; faces are
// shared and stay open. Usable from any thread: the engine serialises all use of FreeType.
class Font {
 public:
  virtual ~Font() = default;

  // Never null: a face name that resolves to nothing gives the default face ("宋体"). Equal
  // descriptions may share one font object (and its rendered glyphs).
  static std::shared_ptr<Font> create(const LogFont& lf);

  // Width along the reading direction and line height of a GBK string (CR LF is not special).
  virtual TextExtent measure(std::string_view gbk) const = 0;
  virtual int32_t ascent() const = 0;
  virtual int32_t descent() const = 0;
  int32_t lineHeight() const { return ascent() + descent(); }

  // Draws a GBK string upright with the top-left of its text cell at (x, y): an opaque white cell
  // of measure(gbk) size with black glyphs, underline and strike-out. Clipped to the target.
  virtual void drawLine(MonoBitmap& target, int32_t x, int32_t y, std::string_view gbk) const = 0;

  // Whether a glyph for the code point exists in the face or in the face that stands in for its
  // missing Chinese glyphs; a character without one draws the face's empty box.
  virtual bool hasGlyph(char32_t cp) const { return true; }

  // What the description resolved to (family name as UTF-8, file path), for diagnostics.
  virtual std::string familyName() const = 0;
  virtual std::string filePath() const = 0;
};

// Installed font families (UTF-8), sorted, as a font chooser lists them.
std::vector<std::string> installedFontFamilies();
// Those of them whose faces draw Simplified Chinese (UTF-8, sorted).
std::vector<std::string> installedChineseFontFamilies();

// From now on every description resolves to the face `gbkFace` names ("" again as asked): its
// name is looked up once, whatever the descriptions name. For fuzzing, where every input names
// faces of its own and each new name would cost a font-configuration search.
void useOneFaceOnly(const std::string& gbkFace);

// Forgets the cached face-name lookups and the shared recent fonts (open faces stay open), so the
// next Font::create asks fontconfig again; for measuring what the caches save.
void clearFontLookupCache();

}  // namespace mq
