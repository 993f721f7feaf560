// marquill-cli fontlib and fontlib-preview: the files they write are the library the dialog's
// generation makes, and refused input is told with the character and its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fontlib/FontGeneration.h"
#include "editor/dialogs/FontOutputDialog.h"
#include "platform/Gbk.h"
#include "platform/Png.h"
#include "tests/support/CliRun.h"

namespace mq {
namespace {

using test::cli;
using test::CliRun;

struct FontlibCli : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_fontlib_cli_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
};

TEST_F(FontlibCli, FilesAreTheGeneratedLibraryWithTheirTag) {
  const std::string chinese = gbkToUtf8Lossy(FontOutputDialog::defaultChineseText());
  struct Case {
    std::string options;
    CharType type;
    std::string text;  // GBK
    FontStyle style;
    std::size_t size;
    const char* tag;
  };
  const std::vector<Case> cases = {
      {"", CharType::English, FontOutputDialog::englishText(), {gbk("宋体")}, 599202, "E:"},
      {"--chinese '" + chinese + "' --face 黑体 --bold", CharType::Chinese, FontOutputDialog::defaultChineseText(),
       {gbk("黑体"), true, false, false}, 1196002, "C:"},
      {"--matrix --italic --underline", CharType::Matrix, FontOutputDialog::defaultChineseText(),
       {gbk("宋体"), false, true, true}, 1196002, "C:"},
  };
  for (const Case& c : cases) {
    CliRun r = cli("fontlib -o " + path("out.hzk") + " " + c.options);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("The font library file is generated!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The font library file is saved!"), std::string::npos) << r.out;
    std::string file = test::readAll((dir / "out.hzk").string());
    ASSERT_EQ(file.size(), c.size) << c.options;
    FontLibraries libs;
    ASSERT_EQ(GenerateFontLibrary(libs, c.type, c.text, c.style).outcome, FontTaskResult::Outcome::Done);
    EXPECT_TRUE(file == hzkBytes(libs, c.type)) << c.options;
    EXPECT_EQ(file.substr(0, 2), c.tag);
  }
}

TEST_F(FontlibCli, RefusedInputSaysWhatAndWritesNothing) {
  const std::string chinese = gbkToUtf8Lossy(FontOutputDialog::defaultChineseText());
  // Counted in UTF-8 bytes: each of these characters is three.
  const std::string ninetyNine = chinese.substr(0, 99 * 3);
  struct Case {
    std::string options;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"--chinese '" + ninetyNine + "'", "字的个数不够，还需输入1个字！"},
      {"--chinese '" + ninetyNine + "A'", "Character 100 \"A\" is a single-byte character: a Chinese font library holds only double-byte characters!"},
      {"--chinese '" + ninetyNine + "😀'", "character 100 of the Chinese text (\"😀\") is not a GBK character"},
      {"--chinese '" + chinese + "码'", "Too many characters: a font library holds at most 100!"},
      {"--chinese '" + ninetyNine + "刏'", "Character 100 \"刏\" has no glyph in the font \"AR PL UMing CN\"!"},
      {"--english --matrix", "--english and --matrix do not go together"},
  };
  for (const Case& c : cases) {
    CliRun r = cli("fontlib -o " + path("refused.hzk") + " " + c.options);
    EXPECT_NE(r.status, 0) << c.options;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.hzk")) << c.options;
  }
  CliRun r = cli("fontlib -o " + path("fallback.hzk") + " --face 'No Such Face'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("face No Such Face is not installed; using AR PL UMing CN"), std::string::npos) << r.out;
}

TEST_F(FontlibCli, PreviewSheetOfOneSize) {
  CliRun r = cli("fontlib-preview " + path("sheet.png") + " --matrix --size 24 --scale 1");
  ASSERT_EQ(r.status, 0) << r.out;
  ColorBitmap sheet;
  ASSERT_TRUE(readPng(path("sheet.png"), sheet));
  EXPECT_EQ(sheet.width(), 1 + 10 * 25);
  EXPECT_EQ(sheet.height(), 1 + 10 * 25);
  r = cli("fontlib-preview " + path("none.png") + " --size 12 --chinese x");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("the Chinese library has no size 12 (sizes: 16, 24,"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mq
