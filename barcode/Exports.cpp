// The library's C entry points. Nothing may escape them as an exception.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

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

extern "C" BARVEL_API int32_t Explain(const char* text, int32_t symbology, int32_t height, char* reason,
                                      int32_t size) {
  std::string why;
  int32_t result = -1;
  try {
    BarcodeRequest req;
    if (!text)
      why = "没有数据";
    else if (mq::barvel::fillRequest(req, text, symbology, height, nullptr, &why))
      result = mq::barvel::explainRequest(req, &why) < 0 ? -1 : 0;
  } catch (...) {
    why = "内存不足";
    result = -1;
  }
  if (result == 0) why.clear();
  if (reason && size > 0) {
    size_t n = std::min(why.size(), static_cast<size_t>(size) - 1);
    while (n > 0 && n < why.size() && (static_cast<unsigned char>(why[n]) & 0xC0) == 0x80) --n;
    std::memcpy(reason, why.data(), n);
    reason[n] = '\0';
  }
  return result;
}
