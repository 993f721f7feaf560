#include "editor/dialogs/Preview.h"

namespace mq {

ColorBitmap stretchedPreview(const ColorBitmap& picture, int32_t w, int32_t h) {
  ColorBitmap out(w, h, kColorWhite);
  stretchBlt(out, 0, 0, out.width(), out.height(), picture, 0, 0, picture.width(), picture.height(), Rop::And);
  return out;
}

}  // namespace mq
