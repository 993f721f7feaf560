#include "platform/Raster.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace mq {

template <class Pixel>
void Surface<Pixel>::fillRect(Rect r, Pixel p) {
  int32_t l = std::max(r.left, 0), t = std::max(r.top, 0);
  int32_t rr = std::min(r.right, width_), b = std::min(r.bottom, height_);
  for (int32_t y = t; y < b; ++y) std::fill(row(y) + l, row(y) + std::max(l, rr), p);
}

template class Surface<uint8_t>;
template class Surface<uint32_t>;

namespace {

// For the destination indices [from, to) of an axis of length dn, the span [first, last) of the
// sn source indices that fall on each. Enlarging gives one source pixel per destination pixel
// (replication); shrinking gives every source pixel the destination pixel covers, so black is never
// lost. Only the visible part is computed: its size is bounded by the destination surface.
struct Span {
  int32_t first, last;
};

void spans(std::vector<Span>& out, int32_t from, int32_t to, int32_t dn, int32_t sn) {
  out.resize(static_cast<size_t>(to - from));
  for (int32_t d = from; d < to; ++d) {
    int64_t a = static_cast<int64_t>(d) * sn / dn;
    int64_t b = (static_cast<int64_t>(d + 1) * sn + dn - 1) / dn;
    if (b <= a) b = a + 1;
    out[static_cast<size_t>(d - from)] = {static_cast<int32_t>(a), static_cast<int32_t>(b)};
  }
}

// The tables of one blit, kept per thread between calls: drawing a label blits every element on
// every print, and nothing of that needs to allocate once the tables are as large as the surface.
template <class S>
struct BlitScratch {
  std::vector<Span> cols, rows;
  std::vector<int32_t> colIndex;
  std::vector<S> line;
};

template <class S>
BlitScratch<S>& blitScratch() {
  static thread_local BlitScratch<S> scratch;
  return scratch;
}

template <class D, class S, class Convert>
void blit(Surface<D>& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const Surface<S>& src, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, Rop rop, Convert convert, S white) {
  if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0 || dw == INT32_MIN || dh == INT32_MIN) return;
  bool flipX = dw < 0, flipY = dh < 0;
  int64_t left = dx, top = dy;
  if (flipX) {
    dw = -dw;
    left = left - dw + 1;
  }
  if (flipY) {
    dh = -dh;
    top = top - dh + 1;
  }
  // Clip the destination rectangle first, so the work grows with what is drawn.
  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(left, 0));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(top, 0));
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(left + dw, dst.width()));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(top + dh, dst.height()));
  if (x0 >= x1 || y0 >= y1) return;

  // Offsets of the visible part within the (unflipped) destination rectangle.
  auto visible = [](int64_t origin, int32_t a, int32_t b, int32_t n, bool flip) {
    int32_t lo = static_cast<int32_t>(a - origin), hi = static_cast<int32_t>(b - origin);
    return flip ? std::pair{n - hi, n - lo} : std::pair{lo, hi};
  };
  auto [cx0, cx1] = visible(left, x0, x1, dw, flipX);
  auto [ry0, ry1] = visible(top, y0, y1, dh, flipY);
  BlitScratch<S>& scratch = blitScratch<S>();
  auto& cols = scratch.cols;
  auto& rows = scratch.rows;
  spans(cols, cx0, cx1, dw, sw);
  spans(rows, ry0, ry1, dh, sh);
  // Where every destination pixel takes exactly one source pixel (same size or enlarging), the
  // source column of each visible destination column is looked up once.
  const bool single = dw >= sw && dh >= sh;
  auto& colIndex = scratch.colIndex;
  if (single) {
    colIndex.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      int32_t X = sx + cols[i].first;
      colIndex[i] = X >= 0 && X < src.width() ? X : -1;
    }
  }

  auto srcAt = [&](int32_t x, int32_t y) -> S {
    int32_t X = sx + x, Y = sy + y;
    return src.inside(X, Y) ? src.at(X, Y) : white;
  };

  const int32_t n = x1 - x0;
  auto& line = scratch.line;
  line.resize(static_cast<size_t>(n));
  for (int32_t y = y0; y < y1; ++y) {
    int32_t ry = static_cast<int32_t>(y - top);
    if (flipY) ry = dh - 1 - ry;
    const Span& rs = rows[static_cast<size_t>(ry - ry0)];
    if (single) {
      const int32_t Y = sy + rs.first;
      if (Y < 0 || Y >= src.height()) {
        std::fill(line.begin(), line.end(), white);
      } else {
        const S* in = src.row(Y);
        for (int32_t i = 0; i < n; ++i) {
          // Column offset within the visible span list, mirrored when the x axis flips.
          const int32_t k = flipX ? n - 1 - i : i;
          const int32_t X = colIndex[static_cast<size_t>(k)];
          line[static_cast<size_t>(i)] = X < 0 ? white : in[X];
        }
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t k = flipX ? n - 1 - i : i;
        const Span& cs = cols[static_cast<size_t>(k)];
        S v = white;
        for (int32_t yy = rs.first; yy < rs.last; ++yy)
          for (int32_t xx = cs.first; xx < cs.last; ++xx) v &= srcAt(xx, yy);
        line[static_cast<size_t>(i)] = v;
      }
    }
    D* out = dst.row(y) + x0;
    if (rop == Rop::Copy) {
      for (int32_t i = 0; i < n; ++i) out[i] = convert(line[static_cast<size_t>(i)]);
    } else {
      for (int32_t i = 0; i < n; ++i) out[i] &= convert(line[static_cast<size_t>(i)]);
    }
  }
}

}  // namespace

void stretchBlt(MonoBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const MonoBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop) {
  blit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, rop, [](uint8_t v) { return v; }, kMonoWhite);
}

void stretchBlt(ColorBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const MonoBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop) {
  blit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, rop, monoToColor, kMonoWhite);
}

void stretchBlt(ColorBitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const ColorBitmap& src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, Rop rop) {
  blit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, rop, [](uint32_t v) { return v & 0xFFFFFFu; }, kColorWhite);
}

template <class Pixel>
Surface<Pixel> rotateQuarter(const Surface<Pixel>& src, int quarters) {
  quarters = ((quarters % 4) + 4) % 4;
  const int32_t w = src.width(), h = src.height();
  if (quarters == 0) return src;
  Surface<Pixel> out(quarters == 2 ? w : h, quarters == 2 ? h : w, Pixel{});
  for (int32_t y = 0; y < h; ++y) {
    const Pixel* in = src.row(y);
    for (int32_t x = 0; x < w; ++x) {
      switch (quarters) {
        case 1: out.set(y, w - 1 - x, in[x]); break;          // counterclockwise: top edge goes left
        case 2: out.set(w - 1 - x, h - 1 - y, in[x]); break;
        default: out.set(h - 1 - y, x, in[x]); break;         // clockwise
      }
    }
  }
  return out;
}

template MonoBitmap rotateQuarter(const MonoBitmap&, int);
template ColorBitmap rotateQuarter(const ColorBitmap&, int);

}  // namespace mq
