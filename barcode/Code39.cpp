// Code 39 and its full-ASCII form.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

namespace {

const Code39Row* code39Row(char c) {
  for (const Code39Row& r : kCode39)
    if (r.ch == c) return &r;
  return nullptr;
}

constexpr const char* kCode39Holds = "大写字母、数字和 - . 空格 $ / + %";

}  // namespace

std::string BarcodeEncoder::code39Plain() {
  // '*' is the start and stop character: inside the data a scanner would end the symbol there.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '*' || !code39Row(text[i])) return refuseAt(i, kCode39Holds);
  return code39(text);
}

std::string BarcodeEncoder::code39(std::string_view data) {
  const char* star = code39Row('*')->pattern;
  std::string p = star;
  p += '0';
  unsigned sum = 0;
  for (char c : data) {
    const Code39Row* r = code39Row(c);
    if (!r) continue;  // the callers hand over table characters only
    p += r->pattern;
    p += '0';
    sum += r->check;
  }
  if (checksum) {
    for (const Code39Row& r : kCode39) {
      if (r.check == sum % 43) {
        p += r.pattern;
        p += '0';
        break;
      }
    }
  }
  p += star;
  return p;
}

std::string BarcodeEncoder::code39FullAscii() {
  return fullAscii(kCode39FullAscii, &BarcodeEncoder::code39);
}

}  // namespace mq::barvel
