#pragma once
// The language the program speaks to its user (Chinese or English): chosen from the locale's
// environment, set once by a program at start, read by whoever words a message.
#include <optional>
#include <string_view>

namespace mq {

enum class Language { zh, en };

// The language one locale name speaks: Chinese for "zh*", English for everything else
// ("C", "POSIX", "en*", an empty name and any other language, which has no texts of its own).
Language languageOfLocaleName(std::string_view localeName);

// The language of the environment, as message catalogues read it: the locale is the first
// non-empty of LC_ALL, LC_MESSAGES and LANG; when it is "C" or "POSIX" (or none is set) the
// program speaks English. Otherwise LANGUAGE, a colon-separated list of preferences, decides by
// its first entry in zh* or en*; without one the locale's own language does.
Language languageFromEnvironment();

// The language the program speaks now: Chinese, the program's own, until a program sets it (each
// program sets it at start, from --lang, its settings or languageFromEnvironment()). Safe to read
// from any thread.
Language currentLanguage();
void setCurrentLanguage(Language language);

// "zh" / "en", and back (for --lang and the settings file); nullopt for anything else.
std::string_view languageCode(Language language);
std::optional<Language> parseLanguageCode(std::string_view code);

// Sets the current language for a scope and puts the previous one back (tests, a one-off text).
class LanguageScope {
 public:
  explicit LanguageScope(Language language) : previous_(currentLanguage()) { setCurrentLanguage(language); }
  ~LanguageScope() { setCurrentLanguage(previous_); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  Language previous_;
};

}  // namespace mq
