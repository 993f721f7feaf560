#include "BarcodeEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BarBitmap.h"
#include "SymbologyTable.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;

namespace {

// A character as a refusal names it: printable ASCII in quotes, anything else by its byte.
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int digit(char c) { return c - '0'; }

// Code 128 values: set A holds ASCII 32..95 as values 0..63 and the control characters 0..31 as
// 64..95; set B holds ASCII 32..127 as values 0..95; -1 for a character the set does not have.
int code128SetA(unsigned char c) { return c >= 32 && c <= 95 ? c - 32 : c < 32 ? c + 64 : -1; }
int code128SetB(unsigned char c) { return c >= 32 && c <= 127 ? c - 32 : -1; }
int code128Pair(char a, char b) { return digit(a) * 10 + digit(b); }

// The Code 128 symbols in the pattern alphabet, converted from their widths
// when the library is compiled: values 0..102, then start A, B and C.
struct Code128Patterns {
  char sym[106][6];
  constexpr Code128Patterns() : sym() {
    for (int v = 0; v < 106; ++v) {
      const char* w = v < 103 ? kCode128Widths[v]
                      : v == 103 ? kCode128StartA
                      : v == 104 ? kCode128StartB
                                 : kCode128StartC;
      for (int i = 0; i < 6; ++i) sym[v][i] = static_cast<char>((i % 2 ? '0' : '5') + (w[i] - '1'));
    }
  }
};
constexpr Code128Patterns kCode128Patterns;

// A short list on the stack, on the heap when it grows long (texts are at most
// 255 bytes through the exports, but the encoder takes any length).
template <typename T, size_t N>
class ShortList {
 public:
  explicit ShortList(size_t capacity) : data_(capacity <= N ? local_ : (heap_.reset(new T[capacity]), heap_.get())) {}
  void push_back(T v) { data_[size_++] = v; }
  T& operator[](size_t i) { return data_[i]; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  T local_[N];
  std::unique_ptr<T[]> heap_;
  T* data_;
  size_t size_ = 0;
};
using Code128Values = ShortList<int, 520>;

std::string code128Symbol(int startValue, const Code128Values& list) {
  const int* values = list.data();
  const size_t count = list.size();
  std::string p(6 * (count + 2), '\0');
  char* out = p.data();
  std::memcpy(out, kCode128Patterns.sym[startValue], 6);
  long sum = startValue;
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out + 6 * (i + 1), kCode128Patterns.sym[values[i]], 6);
    sum += static_cast<long>(i + 1) * values[i];
  }
  std::memcpy(out + 6 * (count + 1), kCode128Patterns.sym[sum % 103], 6);
  BarcodeEncoder::appendWidths(p, kCode128Stop);
  return p;
}

// The automatic set selection can show its flags when BARVEL_TRACE is set; on
// standard error, since a host may be writing data to standard output.
bool traceWanted() {
  const char* v = std::getenv("BARVEL_TRACE");
  return v && *v && !(v[0] == '0' && v[1] == 0);
}

void traceFlags(const uint8_t* flags, size_t n) {
  std::fputc('\n', stderr);
  const char names[3] = {'A', 'B', 'C'};
  for (int s = 0; s < 3; ++s) {
    for (size_t i = 0; i < n; ++i)
      std::fprintf(stderr, "%c[%zu]=%d ", names[s], i, (flags[i] >> s) & 1);
    std::fputc('\n', stderr);
  }
}

}  // namespace

void BarcodeEncoder::computeModuleWidths() {
  const bool free = (symbology >= 5 && symbology <= 11) || (symbology >= 20 && symbology <= 23);
  if (!free) {
    const double lo = symbology == 2 ? 2.25 : 2.0;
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
  if (symbology >= 0 && symbology < kSymbologyCount && SymbologyTable[symbology].numericOnly) {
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
  if (symbology < 0 || symbology >= kSymbologyCount)
    return refuse("没有第" + std::to_string(symbology) + "种条码（条码类型是0到23）");
  if (text.empty()) return refuse(std::string(name()) + " 没有数据可编码");
  switch (symbology) {
    case 0: return interleaved2of5();
    case 1: return industrial2of5();
    case 2: return matrix2of5();
    case 3: return code39Plain();
    case 4: return code39FullAscii();
    case 5: case 6: case 7: case 20: case 21: case 22: return code128Fixed();
    case 8: return code93Plain();
    case 9: return code93FullAscii();
    case 10: return msi();
    case 11: return postnet();
    case 12: return codabar();
    case 13: return ean8();
    case 14: return ean13();
    case 15: return upcA();
    case 16: return upcE(false);
    case 17: return upcE(true);
    case 18: return supplement2();
    case 19: return supplement5();
    default: return code128Auto();
  }
}

const char* BarcodeEncoder::name() const {
  return symbology >= 0 && symbology < kSymbologyCount ? SymbologyTable[symbology].name : "?";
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

// ---- 2 of 5 -------------------------------------------------------------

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

std::string BarcodeEncoder::industrial2of5() {
  if (!requireDigits()) return {};
  std::string p = "606050";
  for (char c : text) {
    const char* flags = kTwoOfFive[digit(c)];
    for (int j = 0; j < 5; ++j) p += flags[j] == '1' ? "60" : "50";
  }
  p += "605060";
  return p;
}

std::string BarcodeEncoder::matrix2of5() {
  if (!requireDigits()) return {};
  std::string p = "705050";
  for (char c : text) {
    const char* flags = kTwoOfFive[digit(c)];
    for (int j = 0; j < 5; ++j) {
      const bool wide = flags[j] == '1';
      p += j % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
    p += '0';
  }
  p += "70505";
  return p;
}

// ---- Code 39 ------------------------------------------------------------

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
  std::string expanded;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u > 127) return refuseAt(i, "ASCII字符（0到127）");
    expanded += kCode39FullAscii[u];
  }
  return code39(expanded);
}

// ---- Code 93 ------------------------------------------------------------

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
  std::string expanded;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u > 127) return refuseAt(i, "ASCII字符（0到127）");
    expanded += kCode93FullAscii[u];
  }
  return code93(expanded);
}

// ---- MSI, POSTNET, Codabar ----------------------------------------------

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

// ---- Code 128 -----------------------------------------------------------

std::string BarcodeEncoder::code128Fixed() {
  int start = 104;
  if (symbology == 5 || symbology == 20) start = 103;
  if (symbology == 7 || symbology == 22) start = 105;
  if (symbology >= 20) return gs1_128(start);
  Code128Values values(text.size() + 2);
  if (start == 105) {
    if (!requireDigits()) return {};
    const std::string d = text.size() % 2 ? "0" + text : text;
    for (size_t i = 0; i + 1 < d.size(); i += 2) values.push_back(code128Pair(d[i], d[i + 1]));
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto u = static_cast<unsigned char>(text[i]);
      const int v = start == 103 ? code128SetA(u) : code128SetB(u);
      if (v < 0)
        return refuseAt(i, start == 103 ? "大写字母、数字、符号和控制字符（ASCII 0到95）"
                                        : "可打印的ASCII字符（32到127）");
      values.push_back(v);
    }
  }
  return code128Symbol(start, values);
}

std::string BarcodeEncoder::gs1_128(int start) {
  // GS1-128: FNC1 right after the start; the group separator (0x1D) that ends a field of variable
  // length is FNC1 as well, in every set. Set C keeps the digits as they are: a field with an odd
  // number of digits has its last one in set B rather than a zero that would change the data.
  constexpr char kSeparator = '\x1d';
  if (text.front() == kSeparator || text.back() == kSeparator)
    return refuse(std::string(name()) + " 的数据不能以分隔符（FNC1）开头或结尾");
  Code128Values values(2 * text.size() + 2);
  values.push_back(102);
  if (start == 105) {
    bool inC = true;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == kSeparator) {
        values.push_back(102);
        ++i;
        continue;
      }
      if (!isDigit(text[i])) return refuseAt(i, "数字");
      size_t e = i;
      while (e < text.size() && isDigit(text[e])) ++e;
      if (e - i >= 2 && !inC) {
        values.push_back(99);  // CODE C
        inC = true;
      }
      for (; i + 1 < e; i += 2) values.push_back(code128Pair(text[i], text[i + 1]));
      if (i < e) {
        if (inC) values.push_back(100);  // CODE B
        inC = false;
        values.push_back(code128SetB(static_cast<unsigned char>(text[i++])));
      }
    }
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto u = static_cast<unsigned char>(text[i]);
      const int v = u == kSeparator ? 102 : start == 103 ? code128SetA(u) : code128SetB(u);
      if (v < 0)
        return refuseAt(i, start == 103 ? "大写字母、数字、符号和控制字符（ASCII 0到95）"
                                        : "可打印的ASCII字符（32到127）");
      values.push_back(v);
    }
  }
  return code128Symbol(start, values);
}

std::string BarcodeEncoder::code128Auto() {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(text[i]) > 127) return refuseAt(i, "ASCII字符（0到127）");
  enum : uint8_t { kA = 1, kB = 2, kC = 4 };
  ShortList<uint8_t, 256> f(n);
  for (size_t i = 0; i < n; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    f[i] = static_cast<uint8_t>((u <= 95 ? kA : 0) | (u >= 32 ? kB : 0) | (isDigit(text[i]) ? kC : 0));
  }
  // Keep set C only where it saves space.
  for (size_t i = 0; i < n;) {
    if (!(f[i] & kC)) {
      ++i;
      continue;
    }
    const size_t s = i;
    while (i < n && (f[i] & kC)) ++i;
    const size_t e = i, len = e - s;
    auto clearC = [&](size_t from, size_t to) {
      for (size_t j = from; j < to; ++j) f[j] &= static_cast<uint8_t>(~kC);
    };
    if (s == 0 && e == n) {
      // The whole text: set C throughout, but for the last digit of an odd count, which goes in
      // set B; a zero in front would be data the text does not have.
      if (len % 2) {
        clearC(e - 1, e);
        f[e - 1] &= static_cast<uint8_t>(~kA);
      }
    } else if (s == 0) {
      if (len < 2) clearC(s, e);
      else if (len % 2) clearC(e - 1, e);
    } else if (e == n) {
      if (len < 2) clearC(s, e);
      else if (len % 2) clearC(s, s + 1);
    } else {
      if (len < 4) clearC(s, e);
      else if (len % 2) clearC(s, s + 1);
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (f[i] & kC) f[i] = kC;
  if (traceWanted()) traceFlags(f.data(), n);

  auto runOf = [&](uint8_t set, size_t p) {
    size_t r = 0;
    while (p + r < n && (f[p + r] & set)) ++r;
    return r;
  };
  int start = 104;
  uint8_t current = 0;
  Code128Values values(2 * n + 2);  // one value per character, at most one switch per segment
  for (size_t p = 0; p < n;) {
    const size_t runA = runOf(kA, p), runB = runOf(kB, p), runC = runOf(kC, p);
    const uint8_t set = runC > runA && runC > runB ? kC : runB > runA ? kB : kA;
    const size_t len = set == kC ? runC : set == kB ? runB : runA;
    if (len == 0)  // cannot happen for ASCII, but never loop without advancing
      return refuseAt(p, "ASCII字符（0到127）");
    if (current == 0)
      start = set == kA ? 103 : set == kB ? 104 : 105;
    else if (set != current)
      values.push_back(set == kA ? 101 : set == kB ? 100 : 99);
    current = set;
    if (set == kC) {
      // The thinning leaves set C runs of even length only.
      for (size_t i = p; i + 1 < p + len; i += 2) values.push_back(code128Pair(text[i], text[i + 1]));
    } else {
      // Both sets give printable characters the same values; only set A has the control
      // characters and only set B the lower case.
      for (size_t i = p; i < p + len; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        values.push_back(set == kA ? code128SetA(u) : code128SetB(u));
      }
    }
    p += len;
  }
  return code128Symbol(start, values);
}

// ---- EAN / UPC ----------------------------------------------------------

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

std::string BarcodeEncoder::ean8() {
  const std::string d = checkedDigits(8);
  if (d.empty()) return {};
  std::string p = kGuardNormal;
  for (int i = 0; i < 4; ++i) p += kEanSetA[digit(d[i])];
  p += kGuardCentre;
  for (int i = 4; i < 8; ++i) p += kEanSetC[digit(d[i])];
  p += kGuardNormal;
  return p;
}

std::string BarcodeEncoder::ean13() {
  const std::string d = checkedDigits(13);
  if (d.empty()) return {};
  const char* parity = kEan13Parity[digit(d[0])];
  std::string p = kGuardNormal;
  for (int i = 1; i < 7; ++i) p += (parity[i - 1] == 'A' ? kEanSetA : kEanSetB)[digit(d[i])];
  p += kGuardCentre;
  for (int i = 7; i < 13; ++i) p += kEanSetC[digit(d[i])];
  p += kGuardNormal;
  return p;
}

std::string BarcodeEncoder::upcA() {
  const std::string d = checkedDigits(12);
  if (d.empty()) return {};
  std::string p = kGuardNormal;
  for (int i = 0; i < 6; ++i) p += kEanSetA[digit(d[i])];
  p += kGuardCentre;
  for (int i = 6; i < 12; ++i) p += kEanSetC[digit(d[i])];
  p += kGuardNormal;
  return p;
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
  switch (d[5]) {
    case '0': case '1': case '2': upca = {ns, d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]}; break;
    case '3': upca = {ns, d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]}; break;
    case '4': upca = {ns, d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]}; break;
    default: upca = {ns, d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]}; break;
  }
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

// ---- painting -------------------------------------------------------------

int32_t BarcodeEncoder::drawPattern(std::string_view pattern, BarBitmap& canvas) const {
  if (pattern.empty()) return -1;
  int32_t xPos = left;
  for (char ch : pattern) {
    int cls;
    bool bar = true, half = false;
    if (ch >= '0' && ch <= '3') {
      cls = ch - '0';
      bar = false;
    } else if (ch >= '5' && ch <= '8') {
      cls = ch - '5';
    } else if (ch >= 'A' && ch <= 'D') {
      cls = ch - 'A';
      half = true;
    } else {
      return -1;
    }
    canvas.paintFlag = bar ? 1 : 0;
    // A half-height bar stands on the baseline, as POSTNET's short bars do.
    const int32_t y0 = half ? top + height - 1 - (2 * height) / 5 : top;
    const int32_t w = moduleWidths[cls];
    if (w > 0) canvas.fillRect(xPos, y0, xPos + w - 1, top + height);
    if (xPos < (1 << 30)) xPos += w;
  }
  return height + top;
}

namespace {

// Pattern character → element kind (0 space, 1 bar, 2 half-height bar, -1 invalid)
// and width class.
struct ElementKinds {
  int8_t kind[256];
  uint8_t cls[256];
  constexpr ElementKinds() : kind(), cls() {
    for (int c = 0; c < 256; ++c) kind[c] = -1;
    for (int i = 0; i < 4; ++i) {
      kind['0' + i] = 0;
      kind['5' + i] = 1;
      kind['A' + i] = 2;
      cls['0' + i] = cls['5' + i] = cls['A' + i] = static_cast<uint8_t>(i);
    }
  }
};
constexpr ElementKinds kElements;

}  // namespace

int32_t BarcodeEncoder::drawPatternRows(std::string_view pattern, uint8_t* upper, uint8_t* lower,
                                        int32_t width, int32_t* extent) const {
  if (pattern.empty() || width <= 0) return -1;
  // Elements lie side by side, so while a whole element fits, writing each one in
  // its colour (spaces white) equals painting the bars on a white row. Every
  // store covers four bytes; the next element overwrites what lies beyond.
  const int32_t maxWidth =
      std::max({moduleWidths[0], moduleWidths[1], moduleWidths[2], moduleWidths[3]});
  const bool quick = maxWidth <= 4 && left >= 0;
  int32_t xPos = left;
  size_t i = 0;
  if (quick) {
    if (xPos > 0) {
      std::memset(upper, 255, static_cast<size_t>(std::min(xPos, width)));
      std::memset(lower, 255, static_cast<size_t>(std::min(xPos, width)));
    }
    // The widths packed in a register: the row stores could alias the encoder's bytes.
    const uint32_t packed = static_cast<uint32_t>(moduleWidths[0]) | (moduleWidths[1] << 8) |
                            (moduleWidths[2] << 16) | (static_cast<uint32_t>(moduleWidths[3]) << 24);
    const char* const chars = pattern.data();
    const size_t count = pattern.size();
    for (; i < count && xPos + 4 <= width; ++i) {
      const auto u = static_cast<unsigned char>(chars[i]);
      const int kind = kElements.kind[u];
      if (kind < 0) return -1;
      const uint32_t up = kind == 1 ? 0u : 0xFFFFFFFFu;
      const uint32_t low = kind == 0 ? 0xFFFFFFFFu : 0u;
      std::memcpy(upper + xPos, &up, 4);
      std::memcpy(lower + xPos, &low, 4);
      xPos += static_cast<int32_t>((packed >> (8 * kElements.cls[u])) & 0xFFu);
    }
  }
  const int32_t painted = quick ? std::min(xPos, width) : 0;
  std::memset(upper + painted, 255, static_cast<size_t>(width - painted));
  std::memset(lower + painted, 255, static_cast<size_t>(width - painted));
  for (; i < pattern.size(); ++i) {
    const auto u = static_cast<unsigned char>(pattern[i]);
    const int kind = kElements.kind[u];
    if (kind < 0) return -1;
    const int32_t w = moduleWidths[kElements.cls[u]];
    if (kind != 0 && w > 0) {
      // Columns clamp to the canvas, so elements beyond it land on the last column.
      const int32_t x0 = std::clamp(xPos, 0, width - 1);
      const int32_t x1 = std::clamp(xPos + w - 1, 0, width - 1);
      const size_t n = static_cast<size_t>(x1 - x0 + 1);
      std::memset(lower + x0, 0, n);
      if (kind == 1) std::memset(upper + x0, 0, n);
    }
    if (xPos < (1 << 30)) xPos += w;
  }
  if (extent) *extent = std::clamp(xPos, 1, width);  // nothing is painted at or beyond it
  return height + top;
}

}  // namespace mq::barvel
