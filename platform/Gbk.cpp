#include "platform/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace mq {
namespace {

// One iconv descriptor per direction, reused; iconv_t is not thread-safe, hence the lock.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open failed: ") + from + " -> " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; on an invalid or unconvertible sequence calls onBad(offset)
  // which returns how many input bytes to skip and what to append instead.
  template <class OnBad>
  bool run(std::string_view in, std::string& out, OnBad onBad) {
    std::lock_guard lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end)
      size_t offset = in.size() - left;
      size_t skip = 0;
      if (!onBad(offset, out, skip)) return false;
      if (skip == 0 || skip > left) skip = 1 > left ? left : 1;
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

// glibc's "GBK" is code page 936 (but for the private-use area); "GB2312" maps some punctuation
// differently and must not be used.
Converter& toUtf8() {
  static Converter c("UTF-8", "GBK");
  return c;
}
Converter& fromUtf8() {
  static Converter c("GBK", "UTF-8");
  return c;
}

size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk, std::size_t* badOffset) {
  std::string out;
  bool ok = toUtf8().run(gbk, out, [&](size_t off, std::string&, size_t&) {
    if (badOffset) *badOffset = off;
    return false;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8, std::size_t* badOffset) {
  std::string out;
  bool ok = fromUtf8().run(utf8, out, [&](size_t off, std::string&, size_t&) {
    if (badOffset) *badOffset = off;
    return false;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::string gbkToUtf8Lossy(std::string_view gbk, std::size_t* replaced) {
  std::string out;
  size_t n = 0;
  toUtf8().run(gbk, out, [&](size_t off, std::string& o, size_t& skip) {
    o += "\xEF\xBF\xBD";
    ++n;
    skip = 1;
    return true;
  });
  if (replaced) *replaced = n;
  return out;
}

std::string utf8ToGbkLossy(std::string_view utf8, std::size_t* replaced) {
  std::string out;
  size_t n = 0;
  fromUtf8().run(utf8, out, [&](size_t off, std::string& o, size_t& skip) {
    o += '?';
    ++n;
    skip = utf8SequenceLength(static_cast<unsigned char>(utf8[off]));
    return true;
  });
  if (replaced) *replaced = n;
  return out;
}

std::u32string gbkToCodepoints(std::string_view gbk) {
  std::string utf8 = gbkToUtf8Lossy(gbk);
  std::u32string cps;
  cps.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = utf8SequenceLength(c);
    if (i + n > utf8.size()) n = 1;
    char32_t cp = n == 1 ? c : (n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    cps.push_back(cp);
    i += n;
  }
  return cps;
}

std::string gbk(std::string_view utf8Literal) {
  auto r = utf8ToGbk(utf8Literal);
  if (!r) throw std::invalid_argument("text has a character outside GBK");
  return *r;
}

}  // namespace mq
