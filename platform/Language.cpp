#include "platform/Language.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace mq {
namespace {

std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The language part of a locale name: "zh_CN.UTF-8@x" -> "zh".
std::string_view languagePart(std::string_view name) {
  const auto end = name.find_first_of("_.@");
  return end == std::string_view::npos ? name : name.substr(0, end);
}

std::atomic<Language> g_current{Language::zh};

}  // namespace

Language languageOfLocaleName(std::string_view localeName) {
  return languagePart(localeName) == "zh" ? Language::zh : Language::en;
}

Language languageFromEnvironment() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = env(name);
    if (!locale.empty()) break;
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || startsWith(locale, "C.")) return Language::en;
  std::string_view list = env("LANGUAGE");
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    const std::string_view lang = languagePart(entry);
    if (lang == "zh") return Language::zh;
    if (lang == "en") return Language::en;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return languageOfLocaleName(locale);
}

Language currentLanguage() { return g_current.load(std::memory_order_relaxed); }

void setCurrentLanguage(Language language) { g_current.store(language, std::memory_order_relaxed); }

std::string_view languageCode(Language language) { return language == Language::zh ? "zh" : "en"; }

std::optional<Language> parseLanguageCode(std::string_view code) {
  if (code == "zh") return Language::zh;
  if (code == "en") return Language::en;
  return std::nullopt;
}

}  // namespace mq
