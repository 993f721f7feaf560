#pragma once
// Reading barcodes back from rasters and composed labels with a real decoder.
#include <ZXing/ReadBarcode.h>

#include <string>
#include <vector>

#include "platform/Raster.h"

namespace mq::test {

// The first barcode zxing finds in the image, enlarged `scale` times with `pad` white pixels round
// it (a raster alone has no quiet zone); not valid when none is found.
inline ZXing::Result decodeResult(const ColorBitmap& img, int scale = 3, int pad = 20) {
  const int w = (img.width() + 2 * pad) * scale, h = (img.height() + 2 * pad) * scale;
  std::vector<uint8_t> lum(static_cast<size_t>(w) * h, 255);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t c = img.at(x, y);
      const auto l = static_cast<uint8_t>((299 * (c >> 16 & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c & 0xFF)) / 1000);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          lum[static_cast<size_t>((y + pad) * scale + dy) * w + (x + pad) * scale + dx] = l;
    }
  ZXing::DecodeHints hints;
  hints.setTryRotate(true);
  hints.setTryHarder(true);
  return ZXing::ReadBarcode({lum.data(), w, h, ZXing::ImageFormat::Lum}, hints);
}

// Its text; empty when none is found.
inline std::string decode(const ColorBitmap& img, int scale = 3, int pad = 20) {
  const ZXing::Result r = decodeResult(img, scale, pad);
  return r.isValid() ? r.text() : std::string();
}

}  // namespace mq::test
