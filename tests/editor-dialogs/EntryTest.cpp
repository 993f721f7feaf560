// Text typed into the dialogs on its way into the model, the font chooser's values and the file
// boxes' filters.
#include <gtest/gtest.h>

#include "editor/dialogs/FileFilter.h"
#include "editor/dialogs/FontChoice.h"
#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/ExternalDataDialog.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

TEST(GbkEntry, RefusesWhatTheModelCannotHold) {
  struct Case {
    std::string typed;
    std::size_t room;
    std::optional<std::string> stored;
    const char* said;  // part of the message, UTF-8
  } cases[] = {
      {"批号 B-17", 20, gbk("批号 B-17"), nullptr},
      {"ab\xF0\x9F\x98\x80" "c", 20, std::nullopt, "U+1F600"},  // an emoji
      {"\xEA\xB0\x80", 20, std::nullopt, "U+AC00"},              // Hangul
      {"批号", 4, gbk("批号"), nullptr},
      {"批号", 3, std::nullopt, "3"},
  };
  for (const Case& c : cases) {
    RecordingUi ui;
    EXPECT_EQ(acceptTyped(c.typed, c.room, ui), c.stored) << c.typed;
    if (c.said) {
      ASSERT_EQ(ui.messages.size(), 1u) << c.typed;
      EXPECT_NE(gbkToUtf8Lossy(ui.messages[0].text).find(c.said), std::string::npos) << c.typed;
      EXPECT_EQ(ui.messages[0].caption, gbk("提醒"));
    } else {
      EXPECT_TRUE(ui.messages.empty()) << c.typed;
    }
  }
  RecordingUi ui;
  EXPECT_EQ(acceptChosenPath("/tmp/图片.bmp", ui), gbk("/tmp/图片.bmp"));
  EXPECT_FALSE(acceptChosenPath("/tmp/\xF0\x9F\x98\x80.bmp", ui));
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(GbkEntry, LinesBetweenFieldAndModel) {
  EXPECT_EQ(toModelLines("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(fromModelLines("a\r\nb\r\n"), "a\nb\n");
  EXPECT_EQ(fromModelLines(toModelLines("x\ny")), "x\ny");
}

TEST(GbkEntry, TrailingSpacesOnlyComeOff) {
  struct Case {
    std::string model, shown;
  } cases[] = {
      {"", ""}, {"   ", ""}, {"LOT ", "LOT"}, {"a b  ", "a b"}, {"  lead", "  lead"}, {"tab\t", "tab\t"},
      {"line\r\n ", "line\r\n"}, {gbk("批号 "), gbk("批号")},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutTrailingSpaces(c.model), c.shown) << c.model;
}

TEST(FontChoice, UnchangedValuesKeepTheDescription) {
  LogFont lf;
  lf.faceName = gbk("宋体");
  lf.height = -35;
  lf.weight = 450;
  lf.charSet = 0;
  lf.quality = 3;
  const FontChoice shown = fontChoiceOf(lf);
  EXPECT_EQ(shown.face, "宋体");
  EXPECT_EQ(shown.points, 26);
  EXPECT_FALSE(shown.bold);

  LogFont out;
  ASSERT_TRUE(applyFontChoice(shown, lf, out));
  EXPECT_EQ(out, lf);  // -35 is not turned into the -35 of 26 points by accident, nor 450 into 400

  FontChoice bigger = shown;
  bigger.points = 12;
  bigger.bold = true;
  ASSERT_TRUE(applyFontChoice(bigger, lf, out));
  EXPECT_EQ(out.height, -16);
  EXPECT_EQ(out.weight, 700);
  EXPECT_EQ(out.faceName, lf.faceName);
  EXPECT_EQ(out.quality, 3);

  FontChoice other = shown;
  other.face = "Liberation Sans";
  other.underline = true;
  ASSERT_TRUE(applyFontChoice(other, lf, out));
  EXPECT_EQ(out.faceName, "Liberation Sans");
  EXPECT_EQ(out.charSet, kGb2312Charset);
  EXPECT_EQ(out.underline, 1);
  EXPECT_EQ(out.height, -35);

  // A face name longer than the element's field is refused rather than cut.
  other.face = std::string(32, 'F');
  EXPECT_FALSE(applyFontChoice(other, lf, out));
  EXPECT_EQ(fontFaces({"A", "B"}, "宋体"), (std::vector<std::string>{"宋体", "A", "B"}));
  EXPECT_EQ(fontFaces({"A", "B"}, "B"), (std::vector<std::string>{"A", "B"}));
}

TEST(FileFilter, PairsAsTheFileBoxListsThem) {
  EXPECT_EQ(parseFileFilter("Bitmaps Files(*.bmp)|*.bmp|"),
            (std::vector<FileFilter>{{"Bitmaps Files(*.bmp)", {"*.bmp"}}}));
  const auto external = parseFileFilter(gbkToUtf8Lossy(ExternalDataDialog::fileFilter()));
  ASSERT_EQ(external.size(), 5u);
  EXPECT_EQ(external[0], (FileFilter{"表格文件(*.xls *.xlsx *.csv)", {"*.xls", "*.xlsx", "*.csv"}}));
  EXPECT_EQ(external[1], (FileFilter{"xls文件(*.xls)", {"*.xls"}}));
  EXPECT_EQ(external[2].patterns, std::vector<std::string>{"*.xlsx"});
  EXPECT_EQ(external[3].patterns, std::vector<std::string>{"*.csv"});
  EXPECT_EQ(external[4], (FileFilter{"所有文件(*.*)", {"*"}}));
  EXPECT_EQ(parseFileFilter("Both|*.a;*.b|Dangling"), (std::vector<FileFilter>{{"Both", {"*.a", "*.b"}}}));
}

}  // namespace
}  // namespace mq
