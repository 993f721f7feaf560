#pragma once
// The painter's canvas: 8 bits per pixel (0 black, 255 white), rows stored bottom row first.
#include <cstdint>
#include <memory>

namespace mq::barvel {

class BarBitmap {
 public:
  BarBitmap() = default;
  BarBitmap(const BarBitmap&) = delete;
  BarBitmap& operator=(const BarBitmap&) = delete;

  // Sizes the canvas to w × h; pixel contents are undefined until written.
  // Throws std::bad_alloc when the buffer cannot be had.
  void create(int32_t w, int32_t h);
  void clear();
  void fill(uint8_t value);
  // Blackens [x0, x1] × [y0, y1] (y = 0 is the top row, both ends included,
  // clamped to the canvas) while the paint flag is set; otherwise does nothing.
  void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Copies the leftmost w columns into `to` (w × height) with zero row padding.
  void cropTo(int32_t w, BarBitmap& to) const;

  uint8_t pixel(int32_t x, int32_t y) const;
  // Row y (0 = top), `width` bytes followed by padding up to `stride`.
  const uint8_t* row(int32_t y) const { return pixels_.get() + rowOffset(y); }
  uint8_t* row(int32_t y) { return pixels_.get() + rowOffset(y); }
  const uint8_t* data() const { return pixels_.get(); }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }

  int32_t paintFlag = 0;  // 1 while a bar is painted, 0 for a space

  static int32_t strideFor(int32_t w) { return (w + 3) / 4 * 4; }

 private:
  size_t rowOffset(int32_t y) const {
    return static_cast<size_t>(height_ - 1 - clampY(y)) * static_cast<size_t>(stride_);
  }
  int32_t clampX(int32_t x) const { return x < 0 ? 0 : (x >= width_ ? width_ - 1 : x); }
  int32_t clampY(int32_t y) const { return y < 0 ? 0 : (y >= height_ ? height_ - 1 : y); }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::unique_ptr<uint8_t[]> pixels_;
};

}  // namespace mq::barvel
