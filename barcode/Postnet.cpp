// POSTNET, the postal code of full and half bars.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

std::string BarcodeEncoder::postnet() {
  if (!requireDigits()) return {};
  // ZIP (5), ZIP+4 (9) or delivery point (11 digits), then the correction digit that brings the
  // sum of all digits to a multiple of ten.
  if (text.size() != 5 && text.size() != 9 && text.size() != 11)
    return refuse(std::string(name()) + " 要5、9或11位数字：现在有" + std::to_string(text.size()) + "位");
  std::string p = "51";
  int sum = 0;
  for (char c : text) {
    p += kPostnet[digit(c)];
    sum += digit(c);
  }
  p += kPostnet[(10 - sum % 10) % 10];
  p += "5";
  return p;
}

}  // namespace mq::barvel
