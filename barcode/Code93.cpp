// Code 93 and its full-ASCII form.
#include "BarcodeEncoder.h"

#include <vector>

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

namespace {

int code93Value(char c) {
  for (int i = 0; i < 47; ++i)
    if (kCode93[i].ch == c) return i;
  return -1;
}

}  // namespace

std::string BarcodeEncoder::code93Plain() {
  // '[' ']' '{' '}' are the table's names of the four shift characters, not data.
  for (size_t i = 0; i < text.size(); ++i)
    if (code93Value(text[i]) < 0 || code93Value(text[i]) > 42) return refuseAt(i, "大写字母、数字和 - . 空格 $ / + %");
  return code93(text);
}

std::string BarcodeEncoder::code93(std::string_view data) {
  std::string p = widthsToPattern(kCode93StartWidths);
  std::vector<int> values;
  values.reserve(data.size());
  for (char c : data) {
    const int v = code93Value(c);
    if (v < 0) return refuse(std::string(name()) + " 的码表没有 " + describe(static_cast<unsigned char>(c)));
    values.push_back(v);
    appendWidths(p, kCode93[v].widths);
  }
  long sumC = 0, sumK = 0;
  for (size_t i = 0; i < values.size(); ++i) {  // i counts from the rightmost character
    const int v = values[values.size() - 1 - i];
    sumC += static_cast<long>(i % 20 + 1) * v;
    sumK += static_cast<long>((i + 1) % 15 + 1) * v;
  }
  const int c = static_cast<int>(sumC % 47);
  const int k = static_cast<int>((sumK + c) % 47);
  appendWidths(p, kCode93[c].widths);
  appendWidths(p, kCode93[k].widths);
  appendWidths(p, kCode93StopWidths);
  return p;
}

std::string BarcodeEncoder::code93FullAscii() {
  return fullAscii(kCode93FullAscii, &BarcodeEncoder::code93);
}

}  // namespace mq::barvel
