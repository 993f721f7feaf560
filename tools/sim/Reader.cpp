#include "tools/sim/Reader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <vector>

namespace mq::sim {
namespace {

// Prints are dots, one pixel each: enlarged and given a white margin, as a scanner's optics see a
// code with its quiet zone.
constexpr int kScale = 3;
constexpr int kPad = 20;


// The codes the decoder finds in `area` of `print` (white beyond its edges), boxes on the print.
std::vector<Reading> readArea(const MonoBitmap& print, Rect area) {
  const int32_t x0 = area.left, y0 = area.top;
  const int w = (area.width() + 2 * kPad) * kScale, h = (area.height() + 2 * kPad) * kScale;
  std::vector<uint8_t> lum(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
  for (int y = std::max(y0, 0); y < std::min(area.bottom, print.height()); ++y) {
    const uint8_t* row = print.row(y);
    for (int x = std::max(x0, 0); x < std::min(area.right, print.width()); ++x) {
      if (row[x] != 0) continue;
      for (int dy = 0; dy < kScale; ++dy)
        std::fill_n(lum.data() + static_cast<std::size_t>((y - y0 + kPad) * kScale + dy) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>((x - x0 + kPad) * kScale),
                    kScale, uint8_t{0});
    }
  }
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  const ZXing::ImageView view{lum.data(), w, h, ZXing::ImageFormat::Lum};
  // One code an area (the decoder's search for several trips over some linear codes).
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  std::vector<Reading> out;
  if (r.isValid()) {
    const auto& p = r.position();
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
      minX = std::min(minX, p[i].x);
      maxX = std::max(maxX, p[i].x);
      minY = std::min(minY, p[i].y);
      maxY = std::max(maxY, p[i].y);
    }
    Rect box{x0 + minX / kScale - kPad, y0 + minY / kScale - kPad, x0 + maxX / kScale - kPad + 1,
             y0 + maxY / kScale - kPad + 1};
    // A linear code's position is a line through it: its height is the print's.
    if (box.height() < 4) box = {box.left, 0, box.right, print.height()};
    out.push_back({true, r.text(), r.symbologyIdentifier(), box});
  }
  return out;
}


// The boxes of the print's black, cells of 4 x 4 dots joined where they touch, largest first: where
// an aimed scanner would look for a code.
std::vector<Rect> blackAreas(const MonoBitmap& print) {
  constexpr int kCell = 4;
  const int cw = (print.width() + kCell - 1) / kCell, ch = (print.height() + kCell - 1) / kCell;
  std::vector<int> cell(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch), 0);  // 1 black, 2 seen
  for (int y = 0; y < print.height(); ++y)
    for (int x = 0; x < print.width(); ++x)
      if (print.at(x, y) == 0) cell[static_cast<std::size_t>(y / kCell) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(x / kCell)] = 1;
  std::vector<Rect> out;
  std::vector<std::pair<int, int>> stack;
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) {
      if (cell[static_cast<std::size_t>(cy * cw + cx)] != 1) continue;
      Rect box{cx, cy, cx + 1, cy + 1};
      stack.push_back({cx, cy});
      cell[static_cast<std::size_t>(cy * cw + cx)] = 2;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= cw || ny >= ch || cell[static_cast<std::size_t>(ny * cw + nx)] != 1) continue;
            cell[static_cast<std::size_t>(ny * cw + nx)] = 2;
            stack.push_back({nx, ny});
          }
      }
      out.push_back({box.left * kCell, box.top * kCell, box.right * kCell, box.bottom * kCell});
    }
  std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) {
    return int64_t{a.width()} * a.height() > int64_t{b.width()} * b.height();
  });
  return out;
}

}  // namespace

Reading readPrint(const MonoBitmap& print) {
  std::vector<Reading> found = readArea(print, {0, 0, print.width(), print.height()});
  // The decoder looks for a matrix code where its eye falls, the image's middle, and finds one code
  // at a time: a scanner is aimed at the code, so the largest patches of black are looked at too.
  const std::vector<Rect> areas = blackAreas(print);
  for (std::size_t i = 0; i < areas.size() && i < 4; ++i)
    for (Reading& r : readArea(print, areas[i])) found.push_back(std::move(r));
  Reading best;
  int64_t bestArea = -1;
  for (const Reading& r : found) {
    const int64_t area = int64_t{r.box.width()} * r.box.height();
    if (area <= bestArea) continue;
    bestArea = area;
    best = r;
  }
  return best;
}

bool smudgePrint(MonoBitmap& print) {
  const Reading r = readPrint(print);
  const Rect box = r.found ? r.box : Rect{0, 0, print.width(), print.height()};
  // The middle two fifths of the code's columns, top to bottom of the print.
  const int32_t left = box.left + box.width() * 3 / 10, right = box.left + box.width() * 7 / 10 + 1;
  print.fillRect({left, 0, right, print.height()}, 0xFF);
  return r.found;
}

}  // namespace mq::sim
