// The engine's marked texts: the windows' translator when one is installed, the Chinese source
// otherwise, and the arguments filled in after the translation.
#include <gtest/gtest.h>

#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {
namespace {

TEST(UiText, ArgumentsFillTheirPlacesInOnePass) {
  const struct {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* expected;
  } cases[] = {
      {"第%1列（%2）", {"3", "C"}, "第3列（C）"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1 keeps its own %2", {"100%1", "x"}, "100%1 keeps its own x"},  // no second pass
      {"%3 has no argument", {"a"}, "%3 has no argument"},
      {"100% sure, %", {}, "100% sure, %"},
  };
  for (const auto& c : cases) EXPECT_EQ(withArgs(c.pattern, c.args), c.expected) << c.pattern;
  // GBK: no byte of a character is '%' or a digit.
  EXPECT_EQ(gbkToUtf8Lossy(withArgs(gbk("代码池“%1”"), {gbk("池")})), "代码池“池”");
}

TEST(UiText, TheInstalledTranslatorAnswersElseTheSourceStays) {
  EXPECT_EQ(uiText("Ctx", "提醒"), "提醒");
  setUiTranslator([](const char* context, const char* source) {
    return std::string(context) == "Ctx" && std::string(source) == "提醒" ? std::string("Note") : std::string();
  });
  EXPECT_EQ(uiText("Ctx", "提醒"), "Note");
  EXPECT_EQ(uiGbk("Ctx", "提醒"), "Note");
  EXPECT_EQ(uiText("Other", "提醒"), "提醒");  // an empty answer keeps the source
  EXPECT_EQ(uiGbk("Other", "提醒"), gbk("提醒"));
  setUiTranslator({});
  EXPECT_EQ(uiText("Ctx", "提醒"), "提醒");
}

}  // namespace
}  // namespace mq
