// The message catalogue: every message in both languages with the same placeholders, and the
// wording of its arguments.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <set>

#include "platform/Gbk.h"
#include "platform/Message.h"

namespace mq {
namespace {

bool hasNonAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

TEST(MessageCatalogueTest, EveryMessageHasBothTextsWithTheSamePlaceholdersAndAStableName) {
  std::set<std::string_view> names;
  const std::regex name("[a-z]+(\\.[a-z0-9-]+)+");
  for (std::size_t i = 0; i < messageCount(); ++i) {
    const auto id = static_cast<Msg>(i);
    const std::string_view zh = messageTemplate(id, Language::zh), en = messageTemplate(id, Language::en);
    const std::string n(messageName(id));
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::regex_match(n, name));
    EXPECT_TRUE(names.insert(messageName(id)).second) << "named twice";
    ASSERT_FALSE(zh.empty());
    ASSERT_FALSE(en.empty());
    EXPECT_EQ(placeholdersOf(zh), placeholdersOf(en)) << zh << " / " << en;
    // A message that is not only its arguments is written in its language: Chinese holds Chinese,
    // English holds nothing but ASCII (and the ellipsis).
    const bool onlyArguments = std::regex_replace(std::string(en), std::regex("\\{[1-9]\\}"), "").empty();
    if (!onlyArguments) EXPECT_TRUE(hasNonAscii(zh)) << zh;
    std::string english(en);
    for (std::size_t at; (at = english.find("…")) != std::string::npos;) english.erase(at, 3);
    EXPECT_FALSE(hasNonAscii(english)) << en;
    // Placeholders run from {1} without a gap.
    const auto used = placeholdersOf(en);
    for (std::size_t k = 0; k < used.size(); ++k) EXPECT_EQ(used[k], static_cast<int>(k + 1)) << en;
  }
}

TEST(MessageCatalogueTest, ArgumentsFillTheirPlaceholdersInEitherOrder) {
  EXPECT_EQ(fillPlaceholders("{2} before {1}", {"a", "b"}), "b before a");
  EXPECT_EQ(fillPlaceholders("{1}{1} {3}", {"x"}), "xx ");           // a missing argument is left out
  EXPECT_EQ(fillPlaceholders("{1}", {"{2}", "no"}), "{2}");            // arguments are not read again
  EXPECT_EQ(fillPlaceholders("{0} {x} {", {"a"}), "{0} {x} {");
  EXPECT_EQ(placeholdersOf("{2}{1}{2}"), (std::vector<int>{1, 2}));
  const Message m = msg(Msg::CannotRead, "x.hd", msg(Msg::FileNotFound));
  EXPECT_EQ(m.name(), "file.cannot-read");
  LanguageScope zh(Language::zh);
  EXPECT_EQ(msg(Msg::CannotRead, "x.hd", msg(Msg::FileNotFound)).text(), "不能读取 x.hd：文件或文件夹不存在");
  EXPECT_EQ(msg(Msg::CannotRead, "x.hd", msg(Msg::FileNotFound)).text(Language::en), "cannot read x.hd: 文件或文件夹不存在")
      << "a message argument is worded once, in the language of its making";
  EXPECT_EQ(say(Msg::JobPrintCount, 12), "喷印计数：12");
  LanguageScope en(Language::en);
  EXPECT_EQ(say(Msg::CannotRead, "x.hd", msg(Msg::FileNotFound)), "cannot read x.hd: no such file or folder");
}

// The GBK channels (font library tasks) get the GBK text, and a GBK argument (a character of the
// library text, which need not be a whole character in UTF-8) stays byte for byte.
TEST(MessageCatalogueTest, GbkTextsKeepTheirGbkArguments) {
  const std::string lead = "\xB0";  // a GBK lead byte on its own
  LanguageScope zh(Language::zh);
  EXPECT_EQ(sayGbk(Msg::FontSingleByteInChinese, {"7", lead}),
            gbk("第7个字符“") + lead + gbk("”是单字节字符，中文字库只能放双字节字符！"));
  EXPECT_EQ(sayGbk(Msg::FontPortBusy), gbk("串口占用！"));
  LanguageScope en(Language::en);
  EXPECT_EQ(sayGbk(Msg::FontSingleByteInChinese, {"7", lead}),
            "Character 7 \"" + lead + "\" is a single-byte character: a Chinese font library holds only double-byte characters!");
}

TEST(MessageCatalogueTest, AReasonInTheOtherLanguageStandsApartInQuotes) {
  const struct {
    const char* reason;
    Language language;
    const char* shown;
  } cases[] = {
      {"image too large", Language::zh, "“image too large”"},
      {"文件太大", Language::zh, "文件太大"},
      {"image too large", Language::en, "image too large"},
      {"文件太大", Language::en, "\"文件太大\""},
      {"", Language::zh, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(reasonIn(c.reason, c.language), c.shown) << c.reason;
}

TEST(MessageCatalogueTest, SystemErrorsInTheProgramsWords) {
  EXPECT_EQ(systemError(ENOENT).text(Language::en), "no such file or folder");
  EXPECT_EQ(systemError(ENOENT).text(Language::zh), "文件或文件夹不存在");
  // One the program has no words of its own for: the C library's, in English, or set apart.
  EXPECT_EQ(systemError(EPIPE).text(Language::en), "system error " + std::to_string(EPIPE) + " (Broken pipe)");
  const std::string zh = systemError(EPIPE).text(Language::zh);
  EXPECT_EQ(zh.rfind("系统错误（错误代码" + std::to_string(EPIPE) + "）：“", 0), 0u) << zh;
}

}  // namespace
}  // namespace mq
