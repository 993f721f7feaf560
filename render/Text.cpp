#include "render/Text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/CText.h"
#include "model/RasterBudget.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

int32_t saturate(int64_t v) { return clampToInt32(v); }

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    auto at = text.find("\r\n", start);
    if (at == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
}

Font& fontOf(CText& e) {
  if (!e.font) e.font = Font::create(e.logFont);
  return *e.font;
}

// A raster of w x h, or nullopt (after telling the user) when it cannot be made.
bool makeRaster(CText& e, int32_t w, int32_t h, Ui& ui) {
  if (w < 0 || h < 0 || static_cast<int64_t>(std::max(w, 1)) * std::max(h, 1) > kMaxRasterPixels) {
    ui.error(gbk("不能创建内存图片"), gbk("提醒"));
    e.raster.setMono(MonoBitmap(1, 1, kMonoWhite));
    return false;
  }
  // Past the document's budget the raster is not made; the document read says why.
  if (!chargeRaster(int64_t{std::max(w, 1)} * std::max(h, 1), 1, e.raster.bytes())) {
    e.raster.setMono(MonoBitmap(1, 1, kMonoWhite));
    return false;
  }
  // A text redrawn at its size (every print of a date or a counter) reuses its pixels' memory.
  if (e.raster.isColor) e.raster.setMono(MonoBitmap(w, h, kMonoWhite));
  else e.raster.mono.reset(w, h, kMonoWhite);
  return true;
}

// Draws one line whose text cell has reading extent `width` and height `height`, turned by the
// rotation, with the cell's upright top-left corner placed so that the turned cell's bounding box
// starts at (left, top) of the raster.
void drawTurned(Font& font, MonoBitmap& raster, std::string_view line, int32_t width, int32_t height, int32_t rotation,
                int32_t left, int32_t top) {
  if (width <= 0 || height <= 0) return;
  if (rotation == 0) {
    font.drawLine(raster, left, top, line);
    return;
  }
  MonoBitmap cell(width, height, kMonoWhite);
  font.drawLine(cell, 0, 0, line);
  MonoBitmap turned = rotateQuarter(cell, rotation / 900);
  stretchBlt(raster, left, top, turned.width(), turned.height(), turned, 0, 0, turned.width(), turned.height(), Rop::Copy);
}

}  // namespace

void renderText(CText& e, int32_t x, int32_t y, Ui& ui) {
  Font& font = fontOf(e);
  const auto lines = splitLines(e.text.str());
  std::vector<TextExtent> ext;
  ext.reserve(lines.size());
  for (auto l : lines) ext.push_back(font.measure(l));

  int64_t extent = 0, across = 0;
  for (size_t i = 0; i + 1 < ext.size(); ++i)
    if (ext[i].width > extent) extent = int64_t{ext[i].width} + 2;
  if (ext.back().width > extent) extent = ext.back().width;
  for (auto& t : ext) across += t.height;

  const int32_t rot = e.rotation;
  const bool known = rot == 0 || rot == 900 || rot == 1800 || rot == 2700;
  int64_t W, H;
  if (!known) {
    W = e.naturalRect.width();
    H = e.naturalRect.height();
  } else if (rot == 0 || rot == 1800) {
    W = extent;
    H = across;
  } else {
    W = across;
    H = extent;
  }
  if (known) {
    e.rect = {x, y, saturate(int64_t{x} + W), saturate(int64_t{y} + H)};
    e.naturalRect = e.rect;
  }
  if (!makeRaster(e, saturate(W), saturate(H), ui)) return;

  MonoBitmap& r = e.raster.mono;
  const int32_t w32 = saturate(W), h32 = saturate(H);
  int64_t s = 0;  // lines past the raster's edge (a stored size smaller than the text) add up
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t lw = ext[i].width, lh = ext[i].height;
    const int32_t at = saturate(s);
    switch (known ? rot : 0) {
      case 0: drawTurned(font, r, lines[i], lw, lh, 0, 0, at); break;
      case 900: drawTurned(font, r, lines[i], lw, lh, 900, at, saturate(int64_t{h32} - lw)); break;
      case 1800: drawTurned(font, r, lines[i], lw, lh, 1800, saturate(int64_t{w32} - lw), saturate(int64_t{h32} - s - lh)); break;
      case 2700: drawTurned(font, r, lines[i], lw, lh, 2700, saturate(int64_t{w32} - s - lh), 0); break;
    }
    s += lh;
  }
}

void redrawText(CText& e, Ui& ui) {
  Font& font = fontOf(e);
  const int32_t W = e.naturalRect.width(), H = e.naturalRect.height();
  if (!makeRaster(e, W, H, ui)) return;
  const std::string_view text = e.text.str();
  const TextExtent t = font.measure(text);
  MonoBitmap& r = e.raster.mono;
  switch (e.rotation) {
    case 900: drawTurned(font, r, text, t.width, t.height, 900, 0, saturate(int64_t{H} - t.width)); break;
    case 1800:
      drawTurned(font, r, text, t.width, t.height, 1800, saturate(int64_t{W} - t.width), saturate(int64_t{H} - t.height));
      break;
    case 2700: drawTurned(font, r, text, t.width, t.height, 2700, saturate(int64_t{W} - t.height), 0); break;
    default: drawTurned(font, r, text, t.width, t.height, 0, 0, 0); break;
  }
}

}  // namespace mq
