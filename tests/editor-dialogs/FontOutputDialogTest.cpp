// The font output dialog's logic: what opening sets, the three character types, the edit rules
// of the Chinese text and the output buttons' check.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fontlib/FontGeneration.h"
#include "editor/dialogs/FontOutputDialog.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

struct DialogTest : ::testing::Test {
  RecordingUi ui;
  FontLibraries libs;
  FontOutputDialog dialog{ui, libs};
  std::string utf8(const std::string& g) { return gbkToUtf8Lossy(g); }
};

TEST_F(DialogTest, OpeningClearsBothLibrariesAndChoosesSongSize16AndEnglish) {
  libs.chinese.record(7)[3] = 1;
  libs.english.record(0)[0] = 1;
  dialog.open();
  auto zero = [](std::span<const uint8_t> s) { return std::all_of(s.begin(), s.end(), [](uint8_t b) { return !b; }); };
  EXPECT_TRUE(zero(libs.chinese.bytes()));
  EXPECT_TRUE(zero(libs.english.bytes()));
  EXPECT_EQ(utf8(dialog.faceName), "宋体");
  EXPECT_NE(std::find(dialog.faceNames.begin(), dialog.faceNames.end(), gbk("宋体")), dialog.faceNames.end());
  EXPECT_NE(std::find(dialog.faceNames.begin(), dialog.faceNames.end(), "Liberation Sans"), dialog.faceNames.end());
  EXPECT_EQ(dialog.previewSize, 16);
  EXPECT_EQ(FontOutputDialog::previewSizes().front(), 8);
  EXPECT_EQ(FontOutputDialog::previewSizes()[2], 16);
  EXPECT_EQ(FontOutputDialog::previewSizes().back(), 136);
  EXPECT_EQ(FontOutputDialog::previewSizes().size(), 18u);
  EXPECT_EQ(dialog.charType(), CharType::English);
  EXPECT_EQ(dialog.text().size(), 95u);
  EXPECT_EQ(dialog.text().front(), ' ');
  EXPECT_EQ(dialog.text().back(), '~');
  EXPECT_EQ(utf8(dialog.countText()), "共有95个字符");
  EXPECT_FALSE(dialog.textEditable());
  EXPECT_FALSE(dialog.edit("abc"));
  EXPECT_EQ(dialog.text().size(), 95u);
}

TEST_F(DialogTest, ChineseTextEditRules) {
  dialog.open();
  dialog.setCharType(CharType::Chinese);
  const std::string full = FontOutputDialog::defaultChineseText();
  EXPECT_EQ(FontOutputDialog::characterCount(full), 100);
  const std::vector<std::string> chars = splitCharacters(full);
  EXPECT_EQ(std::set<std::string>(chars.begin(), chars.end()).size(), 100u);  // no character twice
  EXPECT_EQ(dialog.text(), full);
  EXPECT_TRUE(dialog.textEditable());
  EXPECT_EQ(utf8(dialog.countText()), "还可输入0个字");

  const std::string short99 = full.substr(0, 198);
  struct Edit {
    const char* what;
    std::string from, to;
    bool kept;
    const char* count;
  };
  const std::vector<Edit> edits = {
      {"delete the last character", full, short99, true, "还可输入1个字"},
      {"append a Latin letter", short99, short99 + "A", false, "还可输入1个字"},
      {"insert a Latin letter", short99, "A" + short99, false, "还可输入1个字"},
      {"paste a half-width digit inside", short99, short99.substr(0, 10) + "7" + short99.substr(10), false, "还可输入1个字"},
      {"append one more character", short99, short99 + gbk("码"), true, "还可输入0个字"},
      {"make it 101 characters", full, full + gbk("码"), false, "还可输入0个字"},
      {"a lone lead byte", short99, short99 + "\x81", false, "还可输入1个字"},
      {"empty it", full, "", true, "还可输入100个字"},
  };
  for (const Edit& e : edits) {
    ASSERT_TRUE(dialog.edit(e.from)) << e.what;
    EXPECT_EQ(dialog.edit(e.to), e.kept) << e.what;
    EXPECT_EQ(dialog.text(), e.kept ? e.to : e.from) << e.what;
    EXPECT_EQ(dialog.caret(), dialog.text().size()) << e.what;
    EXPECT_EQ(utf8(dialog.countText()), e.count) << e.what;
  }
  EXPECT_FALSE(dialog.editUtf8(gbkToUtf8Lossy(short99) + "😀"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, gbk("提醒"));
  EXPECT_TRUE(dialog.editUtf8(gbkToUtf8Lossy(short99)));
}

TEST_F(DialogTest, OutputButtonsRefuseAShortChineseLibrary) {
  dialog.open();
  dialog.setCharType(CharType::Chinese);
  const std::string full = FontOutputDialog::defaultChineseText();
  ASSERT_TRUE(dialog.edit(full.substr(0, 198)));
  EXPECT_EQ(dialog.press(FontOutputDialog::OutputMode::File), FontOutputDialog::Close::Stay);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], (RecordingUi::Message{gbk("字的个数不够，还需输入1个字！"), gbk("提醒")}));
  EXPECT_EQ(dialog.outputMode(), FontOutputDialog::OutputMode::None);
  ASSERT_TRUE(dialog.edit(full.substr(0, 100)));
  dialog.press(FontOutputDialog::OutputMode::Serial);
  EXPECT_EQ(utf8(ui.messages.back().text), "字的个数不够，还需输入50个字！");

  // The dot-matrix type hides the text and makes the Chinese library of the text the dialog
  // holds, so it is checked the same way.
  dialog.setCharType(CharType::Matrix);
  EXPECT_FALSE(dialog.textVisible());
  EXPECT_TRUE(dialog.previewVisible());
  EXPECT_EQ(dialog.libraryText(), full.substr(0, 100));
  EXPECT_EQ(dialog.press(FontOutputDialog::OutputMode::File), FontOutputDialog::Close::Stay);

  // Choosing Chinese again brings the default list back.
  dialog.setCharType(CharType::Chinese);
  EXPECT_EQ(dialog.text(), full);
  dialog.setCharType(CharType::Matrix);
  EXPECT_EQ(dialog.press(FontOutputDialog::OutputMode::Serial), FontOutputDialog::Close::Closed);
  EXPECT_EQ(dialog.outputMode(), FontOutputDialog::OutputMode::Serial);
  EXPECT_EQ(dialog.libraryText(), full);

  dialog.open();
  EXPECT_EQ(dialog.press(FontOutputDialog::OutputMode::File), FontOutputDialog::Close::Closed);
  EXPECT_EQ(dialog.libraryText(), FontOutputDialog::englishText());
  EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(DialogTest, TheTextBoxFontFollowsTheChoices) {
  dialog.open();
  dialog.faceName = "Liberation Serif";
  dialog.previewSize = 40;
  dialog.bold = true;
  dialog.underline = true;
  LogFont lf = dialog.textBoxFont();
  EXPECT_EQ(lf.faceName, "Liberation Serif");
  EXPECT_EQ(lf.height, 40);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_EQ(lf.italic, 0);
  EXPECT_EQ(lf.underline, 1);
  EXPECT_EQ(dialog.style(), (FontStyle{"Liberation Serif", true, false, true}));
}

}  // namespace
}  // namespace mq
