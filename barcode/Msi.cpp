// MSI (Plessey) with its modulo-10 check digit.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

std::string BarcodeEncoder::msi() {
  if (!requireDigits()) return {};
  std::string p = "60";
  int total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    p += kMsi[digit(text[i])];
    // Position counted from the right, the rightmost digit being 1. Doubling the
    // number made of the odd-position digits and summing the product's digits
    // gives the same as summing the digits of each doubled digit.
    const size_t pos = text.size() - i;
    const int d = digit(text[i]);
    total += pos % 2 == 1 ? (2 * d) / 10 + (2 * d) % 10 : d;
  }
  p += kMsi[(10 - total % 10) % 10];
  p += "515";
  return p;
}

}  // namespace mq::barvel
