#pragma once
// One call's worth of input, as the exports hand it to their workers.
#include <cstdint>

namespace mq::barvel {

struct BarcodeRequest {
  int32_t height;         // bar height = rows of the picture (1 for flags)
  char text[256];         // NUL-terminated data, at most 255 bytes
  int32_t symbology;      // a Symbology (BarvelSymbology.h); any value, out of range is refused
  char outputPath[256];   // BMP file to write (file requests only)
};
static_assert(sizeof(BarcodeRequest) == 520);

}  // namespace mq::barvel
