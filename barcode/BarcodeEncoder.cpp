#include "BarcodeEncoder.h"

#include <cmath>
#include <cstdio>

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

namespace encoding {

std::string describe(unsigned char c) {
  char buf[32];
  if (c == ' ')
    std::snprintf(buf, sizeof buf, "空格");
  else if (c > 32 && c < 127)
    std::snprintf(buf, sizeof buf, "'%c'", c);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

}  // namespace encoding

using namespace encoding;
using namespace tables;

namespace {

// Whether the wide-to-narrow ratio is held to [low, 3.0]: low is 2.0, 2.25 for matrix 2 of 5; the
// Code 128 family, Code 93, MSI and POSTNET take the ratio as it is.
bool ratioClamped(int32_t index, double& low) {
  low = 2.0;
  if (!isSymbology(index)) return true;
  switch (static_cast<Symbology>(index)) {
    case Symbology::Matrix2of5: low = 2.25; return true;
    case Symbology::Code128A: case Symbology::Code128B: case Symbology::Code128C:
    case Symbology::Code93: case Symbology::Code93FullAscii: case Symbology::Msi: case Symbology::Postnet:
    case Symbology::Gs1_128A: case Symbology::Gs1_128B: case Symbology::Gs1_128C: case Symbology::Code128Auto:
      return false;
    default: return true;
  }
}

}  // namespace

void BarcodeEncoder::computeModuleWidths() {
  double lo;
  if (ratioClamped(symbology, lo)) {
    if (ratio < lo) ratio = lo;
    if (ratio > 3.0) ratio = 3.0;
  }
  const double wide = std::floor(moduleWidth * ratio);
  moduleWidths[0] = static_cast<uint8_t>(moduleWidth);
  moduleWidths[1] = static_cast<uint8_t>(wide >= 0 && wide < 256 ? static_cast<int>(wide) : 0);
  moduleWidths[3] = static_cast<uint8_t>(2 * moduleWidths[1]);
  moduleWidths[2] = static_cast<uint8_t>((3 * moduleWidths[1]) / 2);
}

std::string BarcodeEncoder::encode() {
  textOffset = 0;
  if (isSymbology(symbology) && kSymbologies[symbology].digitsOnly) {
    // Only blanks go: any other byte at either end (a control character, half of a GBK character,
    // a full-width space) is data the digits cannot hold, refused by the encoder with its place.
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    text = text.substr(b, e - b);
    textOffset = b;
  }
  return encodePattern();
}

std::string BarcodeEncoder::encodePattern() {
  refusal.clear();
  if (!isSymbology(symbology))
    return refuse("没有第" + std::to_string(symbology) + "种条码（条码类型是0到23）");
  if (text.empty()) return refuse(std::string(name()) + " 没有数据可编码");
  switch (static_cast<Symbology>(symbology)) {
    case Symbology::Interleaved2of5: return interleaved2of5();
    case Symbology::Industrial2of5: return industrial2of5();
    case Symbology::Matrix2of5: return matrix2of5();
    case Symbology::Code39: return code39Plain();
    case Symbology::Code39FullAscii: return code39FullAscii();
    case Symbology::Code128A: return code128Fixed(kCode128StartAValue);
    case Symbology::Code128B: return code128Fixed(kCode128StartBValue);
    case Symbology::Code128C: return code128Fixed(kCode128StartCValue);
    case Symbology::Code93: return code93Plain();
    case Symbology::Code93FullAscii: return code93FullAscii();
    case Symbology::Msi: return msi();
    case Symbology::Postnet: return postnet();
    case Symbology::Codabar: return codabar();
    case Symbology::Ean8: return ean8();
    case Symbology::Ean13: return ean13();
    case Symbology::UpcA: return upcA();
    case Symbology::UpcE0: return upcE(false);
    case Symbology::UpcE1: return upcE(true);
    case Symbology::UpcSupplement2: return supplement2();
    case Symbology::UpcSupplement5: return supplement5();
    case Symbology::Gs1_128A: return gs1_128(kCode128StartAValue);
    case Symbology::Gs1_128B: return gs1_128(kCode128StartBValue);
    case Symbology::Gs1_128C: return gs1_128(kCode128StartCValue);
    case Symbology::Code128Auto: return code128Auto();
  }
  return {};
}

const char* BarcodeEncoder::name() const {
  return isSymbology(symbology) ? kSymbologies[symbology].name : "?";
}

std::string BarcodeEncoder::refuse(std::string why) {
  refusal = std::move(why);
  return {};
}

std::string BarcodeEncoder::refuseAt(size_t i, const char* holds) {
  return refuse(std::string(name()) + " 只能编码" + holds + "：第" + std::to_string(textOffset + i + 1) + "个字符 " +
                describe(static_cast<unsigned char>(text[i])));
}

bool BarcodeEncoder::requireDigits() {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isDigit(text[i])) {
      refuseAt(i, "数字");
      return false;
    }
  }
  return true;
}

std::string BarcodeEncoder::fullAscii(const char* const (&table)[128],
                                      std::string (BarcodeEncoder::*base)(std::string_view)) {
  std::string expanded;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u > 127) return refuseAt(i, "ASCII字符（0到127）");
    expanded += table[u];
  }
  return (this->*base)(expanded);
}

std::string BarcodeEncoder::padLeftZeros(size_t n) const {
  if (text.size() >= n) return text;
  return std::string(n - text.size(), '0') + text;
}

std::string BarcodeEncoder::mod10CheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (size_t i = digits.size(); i-- > 0;) {
    sum += weight * (digits[i] - '0');
    weight = 4 - weight;
  }
  std::string out(digits);
  out += static_cast<char>('0' + (10 - sum % 10) % 10);
  return out;
}

std::string BarcodeEncoder::checkDigitStep(std::string_view digits) const {
  if (checksumMethod == 0) return std::string(digits);
  if (checksumMethod == 1) return mod10CheckDigit(digits);
  return {};
}

std::string BarcodeEncoder::widthsToPattern(std::string_view widths) {
  std::string p;
  appendWidths(p, widths);
  return p;
}

void BarcodeEncoder::appendWidths(std::string& pattern, std::string_view widths) {
  const size_t at = pattern.size();
  pattern.resize(at + widths.size());
  for (size_t i = 0; i < widths.size(); ++i)
    pattern[at + i] = static_cast<char>((i % 2 == 0 ? '5' : '0') + (widths[i] - '1'));
}

void BarcodeEncoder::appendWidths(std::string& pattern, const char* widths) {
  for (size_t i = 0; widths[i]; ++i)
    pattern.push_back(static_cast<char>((i % 2 == 0 ? '5' : '0') + (widths[i] - '1')));
}

}  // namespace mq::barvel
