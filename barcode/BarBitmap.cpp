#include "BarBitmap.h"

#include <cstring>

namespace mq::barvel {

void BarBitmap::create(int32_t w, int32_t h) {
  clear();
  if (w <= 0 || h <= 0) return;
  const int32_t s = strideFor(w);
  pixels_.reset(new uint8_t[static_cast<size_t>(s) * static_cast<size_t>(h)]);
  width_ = w;
  height_ = h;
  stride_ = s;
}

void BarBitmap::clear() {
  pixels_.reset();
  width_ = height_ = stride_ = 0;
}

void BarBitmap::fill(uint8_t value) {
  if (!empty()) std::memset(pixels_.get(), value, static_cast<size_t>(stride_) * height_);
}

void BarBitmap::fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (paintFlag != 1 || empty()) return;
  x0 = clampX(x0);
  x1 = clampX(x1);
  y0 = clampY(y0);
  y1 = clampY(y1);
  if (x1 < x0 || y1 < y0) return;
  const size_t n = static_cast<size_t>(x1 - x0 + 1);
  for (int32_t y = y0; y <= y1; ++y) std::memset(row(y) + x0, 0, n);
}

void BarBitmap::cropTo(int32_t w, BarBitmap& to) const {
  if (w > width_) w = width_;
  to.create(w, height_);
  if (to.empty()) return;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* dst = to.row(y);
    std::memcpy(dst, row(y), static_cast<size_t>(w));
    std::memset(dst + w, 0, static_cast<size_t>(to.stride_ - w));
  }
}

uint8_t BarBitmap::pixel(int32_t x, int32_t y) const {
  if (empty()) return 255;
  return pixels_[rowOffset(y) + static_cast<size_t>(clampX(x))];
}

}  // namespace mq::barvel
