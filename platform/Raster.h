#pragma once
// Memory rasters: monochrome (one byte a pixel, 0x00 black, 0xFF white) and 32-bit colour
// (0x00RRGGBB), with the one stretch rule of the program: enlarging replicates pixels, shrinking
// keeps black (a destination pixel is the AND of the source pixels that fall on it), combined with
// the destination by copy or AND.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mq {

// A 64-bit result brought into the range of a coordinate: sums and differences of coordinates
// read from a document must not wrap.
inline int32_t clampToInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Saturated: a rectangle of a hostile document can reach from one end of the range to the other.
  int32_t width() const { return clampToInt32(int64_t{right} - left); }
  int32_t height() const { return clampToInt32(int64_t{bottom} - top); }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

template <class Pixel>
class Surface {
 public:
  Surface() = default;
  // Sizes below 1 give a 1 x 1 surface, as a drawing surface would.
  Surface(int32_t w, int32_t h, Pixel fill) { reset(w, h, fill); }

  void reset(int32_t w, int32_t h, Pixel fill) {
    width_ = w < 1 ? 1 : w;
    height_ = h < 1 ? 1 : h;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Pixel at(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
  void set(int32_t x, int32_t y, Pixel p) { pixels_[index(x, y)] = p; }
  bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Pixel* row(int32_t y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const Pixel* row(int32_t y) const { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const std::vector<Pixel>& pixels() const { return pixels_; }

  void fill(Pixel p) { pixels_.assign(pixels_.size(), p); }
  // Fills the part of r that lies on the surface.
  void fillRect(Rect r, Pixel p);

  bool operator==(const Surface&) const = default;

 private:
  std::size_t index(int32_t x, int32_t y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
  int32_t width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

using MonoBitmap = Surface<uint8_t>;
using ColorBitmap = Surface<uint32_t>;

inline constexpr uint8_t kMonoBlack = 0x00;
inline constexpr uint8_t kMonoWhite = 0xFF;
inline constexpr uint32_t kColorBlack = 0x000000;
inline constexpr uint32_t kColorWhite = 0xFFFFFF;

inline uint32_t monoToColor(uint8_t m) { return m ? kColorWhite : kColorBlack; }

enum class Rop { Copy, And };

// Copies the source rectangle (sx, sy, sw, sh) onto the destination rectangle (dx, dy, dw, dh),
// stretching by the rule above; a negative dw or dh mirrors the picture along that axis, with the
// rectangle then reaching from dx + dw + 1 to dx (as the usual stretched copy does). Parts of the
// destination outside the surface are clipped; source coordinates outside the source read white.
void stretchBlt(MonoBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const MonoBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop);
void stretchBlt(ColorBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const MonoBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop);
void stretchBlt(ColorBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const ColorBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop);

// Quarter turns, counterclockwise: 1 = 90 degrees, 2 = 180, 3 = 270.
template <class Pixel>
Surface<Pixel> rotateQuarter(const Surface<Pixel>& src, int quarters);

}  // namespace mq
