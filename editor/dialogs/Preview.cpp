#include "editor/dialogs/Preview.h"

#include <algorithm>

namespace mq {

ColorBitmap stretchedPreview(const ColorBitmap& picture, int32_t w, int32_t h) {
  ColorBitmap out(w, h, kColorWhite);
  stretchBlt(out, 0, 0, out.width(), out.height(), picture, 0, 0, picture.width(), picture.height(), Rop::And);
  return out;
}

ColorBitmap fittedPreview(const ColorBitmap& picture, int32_t w, int32_t h) {
  ColorBitmap out(w, h, kColorWhite);
  const int32_t pw = picture.width(), ph = picture.height();
  if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return out;
  int64_t sw, sh;
  if (pw <= w && ph <= h) {
    const int64_t times = std::min(w / pw, h / ph);
    sw = pw * times;
    sh = ph * times;
  } else if (int64_t{w} * ph <= int64_t{h} * pw) {
    sw = w;
    sh = std::max<int64_t>(1, int64_t{w} * ph / pw);
  } else {
    sh = h;
    sw = std::max<int64_t>(1, int64_t{h} * pw / ph);
  }
  stretchBlt(out, static_cast<int32_t>((w - sw) / 2), static_cast<int32_t>((h - sh) / 2), static_cast<int32_t>(sw),
             static_cast<int32_t>(sh), picture, 0, 0, pw, ph, Rop::And);
  return out;
}

}  // namespace mq
