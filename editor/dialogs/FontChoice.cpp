#include "editor/dialogs/FontChoice.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Gbk.h"

namespace mq {
namespace {

int32_t pointsOf(int32_t height, int32_t dpi) {
  const int64_t px = std::llabs(int64_t{height == 0 ? 16 : height});
  const int64_t pt = (px * 72 + dpi / 2) / dpi;
  return static_cast<int32_t>(std::clamp<int64_t>(pt, 1, kMaxFontPoints));
}

}  // namespace

FontChoice fontChoiceOf(const LogFont& lf, int32_t dpi) {
  FontChoice c;
  c.face = gbkToUtf8Lossy(lf.faceName);
  c.points = pointsOf(lf.height, dpi);
  c.bold = lf.weight > 550;
  c.italic = lf.italic != 0;
  c.underline = lf.underline != 0;
  c.strikeOut = lf.strikeOut != 0;
  return c;
}

bool applyFontChoice(const FontChoice& c, const LogFont& original, LogFont& out, int32_t dpi) {
  const FontChoice before = fontChoiceOf(original, dpi);
  LogFont f = original;
  if (c.face != before.face) {
    auto face = utf8ToGbk(c.face);
    if (!face || face->empty() || face->size() > 31) return false;
    f.faceName = *face;
    f.charSet = kGb2312Charset;
  }
  if (c.points != before.points) {
    const int32_t points = std::clamp(c.points, 1, kMaxFontPoints);
    f.height = -static_cast<int32_t>((int64_t{points} * dpi + 36) / 72);
  }
  if (c.bold != before.bold) f.weight = c.bold ? 700 : 400;
  if (c.italic != before.italic) f.italic = c.italic ? 1 : 0;
  if (c.underline != before.underline) f.underline = c.underline ? 1 : 0;
  if (c.strikeOut != before.strikeOut) f.strikeOut = c.strikeOut ? 1 : 0;
  out = f;
  return true;
}

std::vector<std::string> fontFaces(const std::vector<std::string>& installed, const std::string& currentFace) {
  std::vector<std::string> faces;
  if (!currentFace.empty() && std::find(installed.begin(), installed.end(), currentFace) == installed.end())
    faces.push_back(currentFace);
  faces.insert(faces.end(), installed.begin(), installed.end());
  return faces;
}

const std::vector<int32_t>& fontPointSizes() {
  static const std::vector<int32_t> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  return sizes;
}

}  // namespace mq
