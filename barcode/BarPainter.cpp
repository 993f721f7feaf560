// Paints bar patterns: into a canvas, or once per kind of row.
#include "BarcodeEncoder.h"

#include <algorithm>
#include <cstring>

#include "BarBitmap.h"

namespace mq::barvel {

int32_t BarcodeEncoder::drawPattern(std::string_view pattern, BarBitmap& canvas) const {
  if (pattern.empty()) return -1;
  int32_t xPos = left;
  for (char ch : pattern) {
    int cls;
    bool bar = true, half = false;
    if (ch >= '0' && ch <= '3') {
      cls = ch - '0';
      bar = false;
    } else if (ch >= '5' && ch <= '8') {
      cls = ch - '5';
    } else if (ch >= 'A' && ch <= 'D') {
      cls = ch - 'A';
      half = true;
    } else {
      return -1;
    }
    canvas.paintFlag = bar ? 1 : 0;
    // A half-height bar stands on the baseline, as POSTNET's short bars do.
    const int32_t y0 = half ? top + height - 1 - (2 * height) / 5 : top;
    const int32_t w = moduleWidths[cls];
    if (w > 0) canvas.fillRect(xPos, y0, xPos + w - 1, top + height);
    if (xPos < (1 << 30)) xPos += w;
  }
  return height + top;
}

namespace {

// Pattern character → element kind (0 space, 1 bar, 2 half-height bar, -1 invalid)
// and width class.
struct ElementKinds {
  int8_t kind[256];
  uint8_t cls[256];
  constexpr ElementKinds() : kind(), cls() {
    for (int c = 0; c < 256; ++c) kind[c] = -1;
    for (int i = 0; i < 4; ++i) {
      kind['0' + i] = 0;
      kind['5' + i] = 1;
      kind['A' + i] = 2;
      cls['0' + i] = cls['5' + i] = cls['A' + i] = static_cast<uint8_t>(i);
    }
  }
};
constexpr ElementKinds kElements;

}  // namespace

int32_t BarcodeEncoder::drawPatternRows(std::string_view pattern, uint8_t* upper, uint8_t* lower,
                                        int32_t width, int32_t* extent) const {
  if (pattern.empty() || width <= 0) return -1;
  // Elements lie side by side, so while a whole element fits, writing each one in
  // its colour (spaces white) equals painting the bars on a white row. Every
  // store covers four bytes; the next element overwrites what lies beyond.
  const int32_t maxWidth =
      std::max({moduleWidths[0], moduleWidths[1], moduleWidths[2], moduleWidths[3]});
  const bool quick = maxWidth <= 4 && left >= 0;
  int32_t xPos = left;
  size_t i = 0;
  if (quick) {
    if (xPos > 0) {
      std::memset(upper, 255, static_cast<size_t>(std::min(xPos, width)));
      std::memset(lower, 255, static_cast<size_t>(std::min(xPos, width)));
    }
    // The widths packed in a register: the row stores could alias the encoder's bytes.
    const uint32_t packed = static_cast<uint32_t>(moduleWidths[0]) | (moduleWidths[1] << 8) |
                            (moduleWidths[2] << 16) | (static_cast<uint32_t>(moduleWidths[3]) << 24);
    const char* const chars = pattern.data();
    const size_t count = pattern.size();
    for (; i < count && xPos + 4 <= width; ++i) {
      const auto u = static_cast<unsigned char>(chars[i]);
      const int kind = kElements.kind[u];
      if (kind < 0) return -1;
      const uint32_t up = kind == 1 ? 0u : 0xFFFFFFFFu;
      const uint32_t low = kind == 0 ? 0xFFFFFFFFu : 0u;
      std::memcpy(upper + xPos, &up, 4);
      std::memcpy(lower + xPos, &low, 4);
      xPos += static_cast<int32_t>((packed >> (8 * kElements.cls[u])) & 0xFFu);
    }
  }
  const int32_t painted = quick ? std::min(xPos, width) : 0;
  std::memset(upper + painted, 255, static_cast<size_t>(width - painted));
  std::memset(lower + painted, 255, static_cast<size_t>(width - painted));
  for (; i < pattern.size(); ++i) {
    const auto u = static_cast<unsigned char>(pattern[i]);
    const int kind = kElements.kind[u];
    if (kind < 0) return -1;
    const int32_t w = moduleWidths[kElements.cls[u]];
    if (kind != 0 && w > 0) {
      // Columns clamp to the canvas, so elements beyond it land on the last column.
      const int32_t x0 = std::clamp(xPos, 0, width - 1);
      const int32_t x1 = std::clamp(xPos + w - 1, 0, width - 1);
      const size_t n = static_cast<size_t>(x1 - x0 + 1);
      std::memset(lower + x0, 0, n);
      if (kind == 1) std::memset(upper + x0, 0, n);
    }
    if (xPos < (1 << 30)) xPos += w;
  }
  if (extent) *extent = std::clamp(xPos, 1, width);  // nothing is painted at or beyond it
  return height + top;
}

}  // namespace mq::barvel
