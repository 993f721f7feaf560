// Codabar, framed by its start A and stop B.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

std::string BarcodeEncoder::codabar() {
  auto find = [](char c) -> const char* {
    for (const CodabarRow& r : kCodabar)
      if (r.ch == c) return r.pattern;
    return nullptr;
  };
  std::string p = find('A');
  p += '0';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A to D are start and stop characters: inside the data a scanner would end the symbol there.
    const char* pat = c >= 'A' && c <= 'D' ? nullptr : find(c);
    if (!pat) return refuseAt(i, "数字和 - $ : / . +");
    p += pat;
    p += '0';
  }
  p += find('B');
  return p;
}

}  // namespace mq::barvel
