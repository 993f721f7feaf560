// The library's two C entry points. Nothing may escape them as an exception.
#include <new>

#include "Barvel.h"
#include "Render.h"

using mq::barvel::BarcodeRequest;

extern "C" BARVEL_API int32_t Make(const char* text, int32_t symbology, int32_t height,
                                   const char* outputPath) {
  try {
    BarcodeRequest req;
    if (!text || !outputPath ||
        !mq::barvel::fillRequest(req, text, symbology, height, outputPath, nullptr))
      return -1;
    return mq::barvel::renderRequest(req);
  } catch (...) {
    return -1;
  }
}

extern "C" BARVEL_API int32_t FlagMake(const char* text, int32_t symbology, int32_t /*unused*/,
                                       uint8_t* flags, int32_t* width) {
  try {
    BarcodeRequest req;
    if (!text || !width || !mq::barvel::fillRequest(req, text, symbology, 1, nullptr, nullptr))
      return -1;
    return mq::barvel::renderFlags(req, flags, width);
  } catch (...) {
    return -1;
  }
}
