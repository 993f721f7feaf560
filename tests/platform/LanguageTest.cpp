// The language chosen from the locale's environment, as message catalogues choose it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Language.h"

namespace mq {
namespace {

struct Env {
  const char *lcAll, *lcMessages, *lang, *language;
  Language expected;
};

void setOrUnset(const char* name, const char* value) {
  if (value) ::setenv(name, value, 1); else ::unsetenv(name);
}

TEST(LanguageTest, ChosenFromTheEnvironment) {
  const Env cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::en},                 // nothing set: C
      {nullptr, nullptr, "C", nullptr, Language::en},
      {nullptr, nullptr, "POSIX", "zh_CN", Language::en},                 // LANGUAGE ignored under C
      {nullptr, nullptr, "C.UTF-8", "zh_CN", Language::en},
      {nullptr, nullptr, "zh_CN.UTF-8", nullptr, Language::zh},
      {nullptr, nullptr, "zh_TW.UTF-8", nullptr, Language::zh},
      {nullptr, nullptr, "en_US.UTF-8", nullptr, Language::en},
      {nullptr, nullptr, "de_DE.UTF-8", nullptr, Language::en},           // no texts of its own
      {"en_US.UTF-8", nullptr, "zh_CN.UTF-8", nullptr, Language::en},     // LC_ALL first
      {"", "zh_CN.UTF-8", "en_US.UTF-8", nullptr, Language::zh},          // then LC_MESSAGES
      {nullptr, nullptr, "en_US.UTF-8", "zh_CN:en", Language::zh},        // LANGUAGE's first of ours
      {nullptr, nullptr, "zh_CN.UTF-8", "fr:de:en_GB", Language::en},
      {nullptr, nullptr, "zh_CN.UTF-8", "fr", Language::zh},              // none of ours: the locale
      {nullptr, nullptr, "zh_CN.UTF-8", "", Language::zh},
  };
  for (const auto& c : cases) {
    setOrUnset("LC_ALL", c.lcAll);
    setOrUnset("LC_MESSAGES", c.lcMessages);
    setOrUnset("LANG", c.lang);
    setOrUnset("LANGUAGE", c.language);
    EXPECT_EQ(languageFromEnvironment(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcMessages ? c.lcMessages : "-") << ' '
        << (c.lang ? c.lang : "-") << ' ' << (c.language ? c.language : "-");
  }
}

TEST(LanguageTest, SetAndScopedAndCodes) {
  setCurrentLanguage(Language::zh);
  {
    LanguageScope en(Language::en);
    EXPECT_EQ(currentLanguage(), Language::en);
  }
  EXPECT_EQ(currentLanguage(), Language::zh);
  for (Language l : {Language::zh, Language::en}) EXPECT_EQ(parseLanguageCode(languageCode(l)), l);
  EXPECT_EQ(parseLanguageCode("fr"), std::nullopt);
  EXPECT_EQ(parseLanguageCode("ZH"), std::nullopt);
}

}  // namespace
}  // namespace mq
