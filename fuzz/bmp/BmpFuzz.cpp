// The picture readers (BMP, PNG) on arbitrary bytes: they must refuse or decode within their
// limits, never read out of bounds; what they decode is turned and framed as a picture element
// would be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/CText.h"
#include "platform/Bmp.h"
#include "platform/Png.h"
#include "render/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (mq::looksLikePng(bytes)) {
    auto png = mq::decodePng(bytes);
    if (png && (png->width() < 1 || png->height() < 1 || int64_t{png->width()} * png->height() > mq::kMaxBmpPixels))
      std::abort();
    return 0;
  }
  mq::BmpError err = mq::BmpError::None;
  auto picture = mq::decodeBmp(bytes, &err);
  if (!picture) {
    if (err == mq::BmpError::None) std::abort();
    return 0;
  }
  if (picture->width() < 1 || picture->height() < 1 ||
      int64_t{picture->width()} * picture->height() > mq::kMaxBmpPixels)
    std::abort();
  // Small pictures also go through the element's turn and frame.
  if (int64_t{picture->width()} * picture->height() <= 4096) {
    mq::CText e;
    e.rotation = 900 * static_cast<int32_t>(size % 4);
    e.frameWidth = static_cast<int32_t>(size % 3);
    mq::rotateRaster(e, *picture, e.rotation, mq::barcodeRoom(e.frameWidth));
  }
  return 0;
}
