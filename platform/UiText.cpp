#include "platform/UiText.h"

#include <mutex>
#include <utility>

#include "platform/Gbk.h"

namespace mq {
namespace {

// Set once at start by the windows, read by whichever thread makes a message.
std::mutex& translatorLock() {
  static std::mutex m;
  return m;
}
UiTranslator& installed() {
  static UiTranslator t;
  return t;
}

}  // namespace

void setUiTranslator(UiTranslator translator) {
  std::lock_guard lock(translatorLock());
  installed() = std::move(translator);
}

std::string uiText(const char* context, const char* source) {
  UiTranslator t;
  {
    std::lock_guard lock(translatorLock());
    t = installed();
  }
  if (t) {
    std::string s = t(context, source);
    if (!s.empty()) return s;
  }
  return source;
}

std::string uiGbk(const char* context, const char* source) { return utf8ToGbkLossy(uiText(context, source)); }

std::string withArgs(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (k < args.size()) {
        out += *(args.begin() + k);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace mq
