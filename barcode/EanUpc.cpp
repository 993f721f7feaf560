// The EAN/UPC family: EAN-8, EAN-13, UPC-A, UPC-E and the two add-ons.
#include "BarcodeEncoder.h"

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

std::string BarcodeEncoder::checkedDigits(size_t length) {
  if (!requireDigits()) return {};
  if (text.size() > length)
    return refuse(std::string(name()) + " 要" + std::to_string(length - 1) + "位数字（自动加校验位）或" +
                  std::to_string(length) + "位数字（含校验位）：现在有" + std::to_string(text.size()) + "位");
  // One digit short (leading zeros make it so): the check digit is appended; full length: it is verified.
  if (text.size() < length) return mod10CheckDigit(padLeftZeros(length - 1));
  const std::string want = mod10CheckDigit(std::string_view(text).substr(0, length - 1));
  if (want.back() != text.back())
    return refuse(std::string(name()) + " 的校验位不对：第" + std::to_string(textOffset + length) + "位是 " +
                  text.back() + "，应为 " + want.back());
  return text;
}

namespace {

// EAN-8, EAN-13 and UPC-A: guard, the left half in set A (or, by EAN-13's parity row, A and B),
// centre guard, the right half in set C, guard. EAN-13's first digit has no bars of its own: it
// chooses the parity row.
std::string eanSymbol(const std::string& d, size_t first, size_t half, const char* parity) {
  std::string p = kGuardNormal;
  for (size_t i = 0; i < half; ++i)
    p += (parity && parity[i] == 'B' ? kEanSetB : kEanSetA)[digit(d[first + i])];
  p += kGuardCentre;
  for (size_t i = first + half; i < d.size(); ++i) p += kEanSetC[digit(d[i])];
  p += kGuardNormal;
  return p;
}

// The UPC-A number that six UPC-E digits stand for, by the last of them: 'N' is the number
// system, '0' to '5' the UPC-E digits, 'z' a zero.
const char* upcAForm(char last) {
  switch (last) {
    case '0': case '1': case '2': return "N015zzzz234";
    case '3': return "N012zzzzz34";
    case '4': return "N0123zzzzz4";
    default: return "N01234zzzz5";
  }
}

}  // namespace

std::string BarcodeEncoder::ean8() {
  const std::string d = checkedDigits(8);
  return d.empty() ? std::string() : eanSymbol(d, 0, 4, nullptr);
}

std::string BarcodeEncoder::ean13() {
  const std::string d = checkedDigits(13);
  return d.empty() ? std::string() : eanSymbol(d, 1, 6, kEan13Parity[digit(d[0])]);
}

std::string BarcodeEncoder::upcA() {
  const std::string d = checkedDigits(12);
  return d.empty() ? std::string() : eanSymbol(d, 0, 6, nullptr);
}

std::string BarcodeEncoder::upcE(bool numberSystem1) {
  if (!requireDigits()) return {};
  // Six digits (the symbology's number system), seven (number system first) or eight (number
  // system first, check digit last); fewer are padded with leading zeros to six.
  const char ns = numberSystem1 ? '1' : '0';
  const size_t n = text.size();
  if (n > 8)
    return refuse(std::string(name()) + " 要6位数字，或加上数字系统的7位，或再加校验位的8位：现在有" +
                  std::to_string(n) + "位");
  if (n >= 7 && text[0] != ns)
    return refuse(std::string(name()) + " 的数字系统是 " + ns + "：第" + std::to_string(textOffset + 1) + "位是 " +
                  text[0]);
  const std::string d = n >= 7 ? text.substr(1, 6) : padLeftZeros(6);
  // The check digit, and with it the parity, is that of the UPC-A number the six digits stand for.
  std::string upca;
  for (const char* f = upcAForm(d[5]); *f; ++f) upca += *f == 'N' ? ns : *f == 'z' ? '0' : d[static_cast<size_t>(*f - '0')];
  const std::string checked = mod10CheckDigit(upca);
  if (n == 8 && text[7] != checked[11])
    return refuse(std::string(name()) + " 的校验位不对：第" + std::to_string(textOffset + 8) + "位是 " + text[7] +
                  "，应为 " + checked[11]);
  const char* parity = kUpcEParity[digit(checked[11])];
  std::string p = kGuardNormal;
  for (int i = 0; i < 6; ++i) {
    const bool even = parity[i] == 'E';
    p += (even != numberSystem1 ? kEanSetB : kEanSetA)[digit(d[i])];
  }
  p += kGuardUpcEEnd;
  return p;
}

std::string BarcodeEncoder::supplement2() {
  if (!requireDigits()) return {};
  if (text.size() > 2) return refuse(std::string(name()) + " 最多2位数字：现在有" + std::to_string(text.size()) + "位");
  const std::string d = padLeftZeros(2);
  const int v = (digit(d[0]) * 10 + digit(d[1])) % 4;
  std::string p = kAddOnStart;
  p += (v < 2 ? kEanSetA : kEanSetB)[digit(d[0])];
  p += kAddOnSeparator;
  p += (v % 2 == 0 ? kEanSetA : kEanSetB)[digit(d[1])];
  return p;
}

std::string BarcodeEncoder::supplement5() {
  if (!requireDigits()) return {};
  if (text.size() > 5) return refuse(std::string(name()) + " 最多5位数字：现在有" + std::to_string(text.size()) + "位");
  const std::string d = padLeftZeros(5);
  const int check =
      (3 * (digit(d[0]) + digit(d[2]) + digit(d[4])) + 9 * (digit(d[1]) + digit(d[3]))) % 10;
  const char* parity = kUpcEParity[check];
  std::string p = kAddOnStart;
  for (int i = 0; i < 5; ++i) {
    if (i) p += kAddOnSeparator;
    p += (parity[i + 1] == 'E' ? kEanSetB : kEanSetA)[digit(d[i])];
  }
  return p;
}

}  // namespace mq::barvel
