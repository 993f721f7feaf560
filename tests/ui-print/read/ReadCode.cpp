// read-code PNG: prints what a scanner reads in a print the simulator saved (GS1 in its bracketed
// form), or exits 1 when it reads nothing. The AT-SPI tests check the printed data with it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Png.h"
#include "render/Gs1.h"
#include "tests/support/Decode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read-code PNG\n");
    return 2;
  }
  mq::ColorBitmap image;
  std::string error;
  if (!mq::readPng(argv[1], image, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The whole print first; the decoder finds a code beside texts more surely in a window round
  // it, so then windows of a few sizes across the print.
  ZXing::Result r = mq::test::decodeResult(image);
  for (int32_t side : {64, 96, 128, 192}) {
    for (int32_t top = 0; !r.isValid() && top < std::max(1, image.height() - side / 2); top += side / 4)
      for (int32_t left = 0; !r.isValid() && left < std::max(1, image.width() - side / 2); left += side / 4) {
        const int32_t w = std::min(side, image.width() - left), h = std::min(side, image.height() - top);
        mq::ColorBitmap part(w, h, mq::kColorWhite);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) part.set(x, y, image.at(left + x, top + y));
        r = mq::test::decodeResult(part);
      }
    if (r.isValid()) break;
  }
  if (!r.isValid()) return 1;
  const std::string t = r.text();
  std::printf("%s\n", t.empty() || t[0] == '(' || r.contentType() != ZXing::ContentType::GS1 ? t.c_str() : mq::gs1Bracketed(t).c_str());
  return 0;
}
