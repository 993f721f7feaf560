// The 2 of 5 family: interleaved, industrial and matrix.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

std::string BarcodeEncoder::interleaved2of5() {
  if (!requireDigits()) return {};
  // Digits go in pairs: an odd count gets a leading zero, as is the standard practice.
  const std::string d = text.size() % 2 ? "0" + text : text;
  std::string p = "5050";
  for (size_t k = 0; 2 * k + 1 < d.size(); ++k) {
    const char* bars = kTwoOfFive[digit(d[2 * k])];
    const char* spaces = kTwoOfFive[digit(d[2 * k + 1])];
    for (int j = 0; j < 5; ++j) {
      p += bars[j] == '1' ? '6' : '5';
      p += spaces[j] == '1' ? '1' : '0';
    }
  }
  p += "605";
  return p;
}

namespace {

// Industrial and matrix 2 of 5 give each digit its own elements, one per flag of the digit's row
// (wide for '1'), between their start and stop.
template <typename Digit>
std::string perDigit(const std::string& text, const char* start, const char* stop, Digit elements) {
  std::string p = start;
  for (char c : text) elements(p, kTwoOfFive[digit(c)]);
  p += stop;
  return p;
}

}  // namespace

std::string BarcodeEncoder::industrial2of5() {
  if (!requireDigits()) return {};
  // Every flag is a bar with a narrow space after it.
  return perDigit(text, "606050", "605060", [](std::string& p, const char* flags) {
    for (int j = 0; j < 5; ++j) p += flags[j] == '1' ? "60" : "50";
  });
}

std::string BarcodeEncoder::matrix2of5() {
  if (!requireDigits()) return {};
  // Bars and spaces take the flags in turn; a narrow space closes the digit.
  return perDigit(text, "705050", "70505", [](std::string& p, const char* flags) {
    for (int j = 0; j < 5; ++j) {
      const bool wide = flags[j] == '1';
      p += j % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
    p += '0';
  });
}

}  // namespace mq::barvel
