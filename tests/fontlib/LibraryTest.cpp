// The library layouts, glyph packing and the ".hzk" file, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fontlib/FontLibrary.h"
#include "fontlib/FontTask.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

TEST(LibraryLayout, GlyphOffsetsAndRecordSizesAreTheMachinesLayout) {
  const std::vector<std::size_t> chinese = {0, 32, 104, 232, 432, 720, 1112, 1624, 2272, 3072, 4040, 5192, 6544, 8112, 9912};
  const std::vector<std::size_t> english = {0,    12,   28,   64,   128,  228,  372,  568,
                                            824,  1148, 1548, 2032, 2608, 3284, 4068, 4968};
  struct Case {
    const LibraryLayout& layout;
    const std::vector<std::size_t>& offsets;
    std::size_t recordBytes;
    int lastWidth;
  };
  for (const Case& c : {Case{chineseLayout(), chinese, 11960, 128}, Case{englishLayout(), english, 5992, 64}}) {
    ASSERT_EQ(c.layout.sizes(), static_cast<int>(c.offsets.size()));
    for (int s = 0; s < c.layout.sizes(); ++s) EXPECT_EQ(c.layout.slot(s).offset, c.offsets[static_cast<std::size_t>(s)]) << s;
    GlyphSlot last = c.layout.slot(c.layout.sizes() - 1);
    EXPECT_EQ(last.offset + last.bytes, c.recordBytes);
    EXPECT_EQ(last.width, c.lastWidth);
    EXPECT_EQ(c.layout.recordBytes, c.recordBytes);
  }
  EXPECT_EQ(englishLayout().slot(0).width, 6);  // 12 / 2
  EXPECT_EQ(englishLayout().slot(0).bytes, 12u);
  EXPECT_EQ(chineseLayout().sizeIndex(128), 14);
  EXPECT_EQ(englishLayout().sizeIndex(12), 0);
  EXPECT_EQ(chineseLayout().sizeIndex(12), -1);
}

TEST(GlyphPacking, ColumnsLeftToRightMostSignificantBitAtTheTop) {
  struct Case {
    int32_t w, h;
    std::vector<std::pair<int, int>> dots;  // x, y
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {6, 12, {{0, 0}}, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {6, 12, {{0, 7}, {0, 8}}, {0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {6, 12, {{1, 0}, {5, 11}}, {0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}},
      {2, 16, {{0, 0}, {0, 15}, {1, 9}}, {0x80, 0x01, 0x00, 0x40}},
  };
  for (const Case& c : cases) {
    MonoBitmap glyph(c.w, c.h, kMonoWhite);
    for (auto [x, y] : c.dots) glyph.set(x, y, kMonoBlack);
    std::vector<uint8_t> out(c.bytes.size(), 0xAA);
    packGlyph(glyph, out);
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(unpackGlyph(out, c.w, c.h), glyph);
  }
  // Only exactly black is ink.
  MonoBitmap grey(1, 8, 0x01);
  std::vector<uint8_t> one(1, 0xFF);
  packGlyph(grey, one);
  EXPECT_EQ(one[0], 0);
}

TEST(HzkFile, TagAndWholeBufferForEachType) {
  FontLibraries libs;
  libs.chinese.record(0)[0] = 0x11;
  libs.chinese.record(99)[11959] = 0x22;
  libs.english.record(94)[5991] = 0x33;
  struct Case {
    CharType type;
    std::size_t length;
    const char* tag;
    std::size_t markedAt;
    uint8_t mark;
  };
  for (const Case& c : {Case{CharType::English, 599202, "E:", 2 + 94 * 5992 + 5991, 0x33},
                        Case{CharType::Chinese, 1196002, "C:", 2 + 99 * 11960 + 11959, 0x22},
                        Case{CharType::Matrix, 1196002, "C:", 2, 0x11}}) {
    std::string bytes = hzkBytes(libs, c.type);
    ASSERT_EQ(bytes.size(), c.length);
    EXPECT_EQ(bytes.substr(0, 2), c.tag);
    EXPECT_EQ(static_cast<uint8_t>(bytes[c.markedAt]), c.mark);
  }
}

struct StatusLog : FontTaskObserver {
  std::vector<std::string> lines;
  void status(std::string_view t) override { lines.push_back(gbkToUtf8Lossy(t)); }
};

TEST(HzkFile, SaveWritesTheFileWithItsStatusTextsOrReportsWhy) {
  auto dir = std::filesystem::temp_directory_path() / ("mq_hzk_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  FontLibraries libs;
  libs.english.record(0)[0] = 0x7E;
  RecordingUi ui;
  StatusLog log;
  std::string path = (dir / "english.hzk").string();
  {
    std::ofstream old(path);
    old << "an older, longer file that the new one replaces entirely........";
  }
  ASSERT_TRUE(SaveFontLibrary(libs, CharType::English, path, ui, &log));
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(file, hzkBytes(libs, CharType::English));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"正在保存字库文件。。。", "字库文件保存完毕！"}));
  EXPECT_TRUE(ui.messages.empty());

  std::string error;
  EXPECT_FALSE(SaveFontLibrary(libs, CharType::Chinese, (dir / "no" / "such.hzk").string(), ui, &log, &error));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, gbk("提醒"));
  EXPECT_NE(gbkToUtf8Lossy(ui.messages[0].text).find("字库文件保存失败"), std::string::npos);
  EXPECT_NE(error.find("such.hzk"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
