#pragma once
// What the font chooser shows of a font description and what it gives back: face, style, size in
// points and the two effects. A value the user leaves as it was keeps the description's own
// bytes, so choosing only a new size does not disturb the face name, and the reverse.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Font.h"

namespace mq {

struct FontChoice {
  std::string face;  // UTF-8
  int32_t points = 9;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const FontChoice&) const = default;
};

// Points from a description's pixel height at the screen scale (rounded, at least 1).
FontChoice fontChoiceOf(const LogFont& lf, int32_t dpi = 96);

// The description after the chooser's OK: what changed is set (a new size as a character height,
// -points x dpi / 72; a new face with the Chinese character set; bold 700, regular 400), the rest
// stays as `original` has it. False when the face name does not fit the element's 31 bytes of
// GBK, or GBK cannot hold it.
bool applyFontChoice(const FontChoice& c, const LogFont& original, LogFont& out, int32_t dpi = 96);

// The faces to offer: the installed families, and the description's face first when it is not
// among them (a face a document names is kept even where it is not installed).
std::vector<std::string> fontFaces(const std::vector<std::string>& installed, const std::string& currentFace);

// Sizes the chooser lists, in points.
const std::vector<int32_t>& fontPointSizes();
inline constexpr int32_t kMaxFontPoints = 999;

}  // namespace mq
