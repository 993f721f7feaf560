// Generation with the installed faces: every glyph bit against the font engine's own raster of
// the character, the records each character goes to, refused texts, and the stepped generation
// on the event loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "fontlib/FontGeneration.h"
#include "editor/dialogs/FontOutputDialog.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "tests/fontlib/TaskLog.h"

namespace mq {
namespace {

FontStyle song() { return {gbk("宋体"), false, false, false}; }

// The ink of one dot of a packed glyph, worked out here from the layout rule alone.
bool dot(std::span<const uint8_t> glyph, int32_t height, int32_t x, int32_t y) {
  const int32_t column = (height + 7) / 8;
  return (glyph[static_cast<std::size_t>(x * column + y / 8)] >> (7 - y % 8)) & 1;
}

// The engine's raster of a character at a glyph size: drawn at the top-left of a white cell.
MonoBitmap engineRaster(const FontStyle& style, const std::string& ch, int32_t w, int32_t h) {
  MonoBitmap cell(w, h, kMonoWhite);
  Font::create(style.logFont(h))->drawLine(cell, 0, 0, ch);
  return cell;
}

int inkOf(const MonoBitmap& m) {
  return static_cast<int>(std::count(m.pixels().begin(), m.pixels().end(), kMonoBlack));
}

using Log = test::TaskLog;

TEST(Generation, EveryGlyphBitIsTheEnginesRasterOfThatCharacter) {
  struct Case {
    CharType type;
    FontStyle style;
    std::string text;  // UTF-8
    int record;
    std::vector<int32_t> heights;
  };
  const std::vector<Case> cases = {
      {CharType::Chinese, song(), "生产日期", 0, {16, 24, 72, 128}},
      {CharType::Chinese, song(), "生产日期", 3, {16, 40}},
      {CharType::Chinese, {gbk("黑体"), true, true, false}, "码机", 1, {32, 120}},
      {CharType::English, {"Liberation Sans", false, false, true}, "AgW", 1, {12, 16, 64}},
      {CharType::English, song(), FontOutputDialog::englishText(), 0x41 - 0x20, {12, 24, 128}},
  };
  for (const Case& c : cases) {
    FontLibraries libs;
    std::string text = gbk(c.text);
    ASSERT_EQ(GenerateFontLibrary(libs, c.type, text, c.style).outcome, FontTaskResult::Outcome::Done);
    const GlyphLibrary& lib = libs.of(libraryOf(c.type));
    std::string ch = splitCharacters(text)[static_cast<std::size_t>(c.record)];
    for (int32_t h : c.heights) {
      const int s = lib.layout().sizeIndex(h);
      ASSERT_GE(s, 0);
      const int32_t w = lib.layout().widthOf(h);
      MonoBitmap expected = engineRaster(c.style, ch, w, h);
      ASSERT_GT(inkOf(expected), 0) << c.text << " " << h;
      auto glyph = lib.glyph(c.record, s);
      int differ = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) differ += dot(glyph, h, x, y) != (expected.at(x, y) == kMonoBlack);
      EXPECT_EQ(differ, 0) << c.text << " record " << c.record << " height " << h;
    }
  }
}

TEST(Generation, RecordsFollowTheTextAndTheOtherLibraryStaysUntouched) {
  FontLibraries libs;
  // A full block inks the top-left corner of its cell.
  std::string text = gbk("█生");
  ASSERT_EQ(GenerateFontLibrary(libs, CharType::Chinese, text, song()).outcome, FontTaskResult::Outcome::Done);
  // The first character's 16-dot glyph is the first 32 bytes of the buffer.
  MonoBitmap first = engineRaster(song(), gbk("█"), 16, 16);
  ASSERT_EQ(first.at(0, 0), kMonoBlack);
  std::vector<uint8_t> packed(32);
  packGlyph(first, packed);
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), libs.chinese.bytes().begin()));
  EXPECT_EQ(libs.chinese.bytes()[0] & 0x80, 0x80);
  // The dialog's preview draws the same.
  EXPECT_EQ(glyphRaster(song(), LibraryKind::Chinese, 16, gbk("█")), first);
  EXPECT_EQ(glyphRaster(song(), LibraryKind::English, 12, "W"), engineRaster(song(), "W", 6, 12));
  auto nonZero = [](std::span<const uint8_t> s) { return std::any_of(s.begin(), s.end(), [](uint8_t b) { return b; }); };
  EXPECT_TRUE(nonZero(libs.chinese.record(1)));
  EXPECT_FALSE(nonZero(libs.chinese.record(2)));
  EXPECT_FALSE(nonZero(libs.english.bytes()));

  // The blank's 12-dot glyph, first in the English library, has no ink without underline and a
  // line with it.
  const std::string& ascii = FontOutputDialog::englishText();
  ASSERT_EQ(GenerateFontLibrary(libs, CharType::English, ascii, song()).outcome, FontTaskResult::Outcome::Done);
  EXPECT_EQ(std::vector<uint8_t>(libs.english.bytes().begin(), libs.english.bytes().begin() + 12), std::vector<uint8_t>(12, 0));
  EXPECT_TRUE(nonZero(libs.english.record(94)));
  EXPECT_FALSE(nonZero(libs.english.record(95)));
  FontStyle underlined = song();
  underlined.underline = true;
  ASSERT_EQ(GenerateFontLibrary(libs, CharType::English, ascii, underlined).outcome, FontTaskResult::Outcome::Done);
  EXPECT_TRUE(nonZero(libs.english.glyph(0, 0)));
}

TEST(Generation, RefusedTextsSayWhichCharacterAndChangeNothing) {
  struct Case {
    CharType type;
    std::string text;     // GBK bytes
    std::string message;  // UTF-8, a part of it
  };
  std::string hundredAndOne;
  for (int i = 0; i < 101; ++i) hundredAndOne += gbk("码");
  const std::vector<Case> cases = {
      {CharType::Chinese, gbk("生产") + "A", "第3个字符“A”是单字节字符"},
      {CharType::Chinese, gbk("生") + std::string("\x81\x20", 2), "第2个字符不是有效的GBK字符"},
      {CharType::Chinese, gbk("生") + std::string("\x81", 1), "第2个字符不是有效的GBK字符"},
      {CharType::Matrix, hundredAndOne, "最多只能有100个字"},
      {CharType::English, "AB" + gbk("码"), "第3个字符“码”是双字节字符"},
      {CharType::Chinese, "", "没有要生成字库的字符"},
      // A character that the face and its stand-in for Chinese glyphs both lack.
      {CharType::Chinese, gbk("生产") + std::string("\x84\x5A", 2), "第3个字符“刏”在字体“AR PL UMing CN”中没有字形"},
  };
  for (const Case& c : cases) {
    FontLibraries libs;
    Log log;
    FontTaskResult r = GenerateFontLibrary(libs, c.type, c.text, song(), &log);
    EXPECT_EQ(r.outcome, FontTaskResult::Outcome::Refused) << c.message;
    EXPECT_NE(gbkToUtf8Lossy(r.message).find(c.message), std::string::npos) << gbkToUtf8Lossy(r.message);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(std::all_of(libs.chinese.bytes().begin(), libs.chinese.bytes().end(), [](uint8_t b) { return !b; }));
  }
}

TEST(Generation, AFaceThatIsNotInstalledFallsBackAndSaysSo) {
  ResolvedFace missing = resolveFace({"No Such Face 42", false, false, false});
  EXPECT_FALSE(missing.asked);
  EXPECT_EQ(missing.family, "AR PL UMing CN");
  ResolvedFace song = resolveFace({gbk("宋体"), false, false, false});
  EXPECT_TRUE(song.asked);
  EXPECT_EQ(song.family, "AR PL UMing CN");
  EXPECT_TRUE(resolveFace({"liberation sans", false, false, false}).asked);
}

TEST(SteppedGeneration, OneCharacterPerTaskWithTheStatusTextsAndTheSameBytes) {
  PollEventLoop loop;
  FontLibraries stepped, atOnce;
  RecordingUi ui;
  Log log;
  FontGeneration generation(loop, stepped, ui, log);
  const std::string& text = FontOutputDialog::defaultChineseText();
  ASSERT_TRUE(generation.start(CharType::Chinese, text, song()));
  EXPECT_FALSE(generation.start(CharType::Chinese, text, song()));  // one at a time
  // Work posted meanwhile (a repaint, a click) runs between two characters.
  int doneWhenOtherWorkRan = -1;
  loop.post([&] { doneWhenOtherWorkRan = static_cast<int>(log.steps.size()); });
  ASSERT_TRUE(loop.runUntil([&] { return !log.results.empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(doneWhenOtherWorkRan, 1);
  EXPECT_FALSE(generation.running());
  EXPECT_EQ(log.results[0].outcome, FontTaskResult::Outcome::Done);

  ASSERT_EQ(log.lines.size(), 103u);
  EXPECT_EQ(log.lines.front(), "正在生成字库文件，请等待！");
  EXPECT_EQ(log.lines[1], "字库文件生成中：0%");
  EXPECT_EQ(log.lines[100], "字库文件生成中：99%");
  EXPECT_EQ(log.lines[101], "字库文件生成中：100%");
  EXPECT_EQ(log.lines[102], "字库文件生成完毕！");
  EXPECT_EQ(log.steps.back(), (FontProgress{-1, 0, 100, 100}));

  GenerateFontLibrary(atOnce, CharType::Chinese, text, song());
  EXPECT_TRUE(std::equal(stepped.chinese.bytes().begin(), stepped.chinese.bytes().end(), atOnce.chinese.bytes().begin()));

  // The number is the share of the characters drawn: of 95 English ones, 94 make 98 %.
  Log english;
  GenerateFontLibrary(atOnce, CharType::English, FontOutputDialog::englishText(), song(), &english);
  ASSERT_EQ(english.lines.size(), 98u);
  EXPECT_EQ(english.lines[95], "字库文件生成中：98%");
  EXPECT_EQ(english.lines[96], "字库文件生成中：100%");
}

TEST(SteppedGeneration, CancelStopsAfterTheCharacterInHandAndARefusalIsShown) {
  PollEventLoop loop;
  FontLibraries libs;
  RecordingUi ui;
  Log log;
  FontGeneration generation(loop, libs, ui, log);
  ASSERT_TRUE(generation.start(CharType::Chinese, FontOutputDialog::defaultChineseText(), song()));
  loop.runUntil([&] { return log.steps.size() >= 3; }, std::chrono::seconds(10));
  generation.cancel();
  loop.runUntil([&] { return !log.results.empty(); }, std::chrono::seconds(10));
  ASSERT_EQ(log.results.size(), 1u);
  EXPECT_EQ(log.results[0].outcome, FontTaskResult::Outcome::Cancelled);
  const int made = log.results[0].record;
  EXPECT_EQ(made, static_cast<int>(log.steps.size()));
  auto zero = [](std::span<const uint8_t> s) { return std::all_of(s.begin(), s.end(), [](uint8_t b) { return !b; }); };
  EXPECT_FALSE(zero(libs.chinese.record(made - 1)));
  EXPECT_TRUE(zero(libs.chinese.record(made)));
  EXPECT_EQ(log.lines.back(), "字库文件生成已取消！");

  EXPECT_FALSE(generation.start(CharType::Chinese, gbk("生A"), song()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, gbk("提醒"));
  EXPECT_EQ(log.results.back().outcome, FontTaskResult::Outcome::Refused);
}

}  // namespace
}  // namespace mq
