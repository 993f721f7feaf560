// Code 128 in sets A, B and C, with automatic set selection, and GS1-128.
#include "BarcodeEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "EncoderSupport.h"
#include "Tables.h"

namespace mq::barvel {

using namespace tables;
using namespace encoding;

namespace {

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
      const char* w = v < kCode128StartAValue ? kCode128Widths[v]
                      : v == kCode128StartAValue ? kCode128StartA
                      : v == kCode128StartBValue ? kCode128StartB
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

std::string BarcodeEncoder::code128Fixed(int start) {
  Code128Values values(text.size() + 2);
  if (start == kCode128StartCValue) {
    if (!requireDigits()) return {};
    const std::string d = text.size() % 2 ? "0" + text : text;
    for (size_t i = 0; i + 1 < d.size(); i += 2) values.push_back(code128Pair(d[i], d[i + 1]));
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto u = static_cast<unsigned char>(text[i]);
      const int v = start == kCode128StartAValue ? code128SetA(u) : code128SetB(u);
      if (v < 0)
        return refuseAt(i, start == kCode128StartAValue ? "大写字母、数字、符号和控制字符（ASCII 0到95）"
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
  values.push_back(kCode128Fnc1);
  if (start == kCode128StartCValue) {
    bool inC = true;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == kSeparator) {
        values.push_back(kCode128Fnc1);
        ++i;
        continue;
      }
      if (!isDigit(text[i])) return refuseAt(i, "数字");
      size_t e = i;
      while (e < text.size() && isDigit(text[e])) ++e;
      if (e - i >= 2 && !inC) {
        values.push_back(kCode128CodeC);
        inC = true;
      }
      for (; i + 1 < e; i += 2) values.push_back(code128Pair(text[i], text[i + 1]));
      if (i < e) {
        if (inC) values.push_back(kCode128CodeB);
        inC = false;
        values.push_back(code128SetB(static_cast<unsigned char>(text[i++])));
      }
    }
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto u = static_cast<unsigned char>(text[i]);
      const int v = u == kSeparator ? kCode128Fnc1 : start == kCode128StartAValue ? code128SetA(u) : code128SetB(u);
      if (v < 0)
        return refuseAt(i, start == kCode128StartAValue ? "大写字母、数字、符号和控制字符（ASCII 0到95）"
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
  int start = kCode128StartBValue;
  uint8_t current = 0;
  Code128Values values(2 * n + 2);  // one value per character, at most one switch per segment
  for (size_t p = 0; p < n;) {
    const size_t runA = runOf(kA, p), runB = runOf(kB, p), runC = runOf(kC, p);
    const uint8_t set = runC > runA && runC > runB ? kC : runB > runA ? kB : kA;
    const size_t len = set == kC ? runC : set == kB ? runB : runA;
    if (len == 0)  // cannot happen for ASCII, but never loop without advancing
      return refuseAt(p, "ASCII字符（0到127）");
    if (current == 0)
      start = set == kA ? kCode128StartAValue : set == kB ? kCode128StartBValue : kCode128StartCValue;
    else if (set != current)
      values.push_back(set == kA ? kCode128CodeA : set == kB ? kCode128CodeB : kCode128CodeC);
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

}  // namespace mq::barvel
