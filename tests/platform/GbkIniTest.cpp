#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ini.h"

namespace mq {
namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
  std::string gbkBytes = "\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE";  // 固定文本
  auto utf8 = gbkToUtf8(gbkBytes);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, "固定文本");
  EXPECT_EQ(utf8ToGbk(*utf8), gbkBytes);
  EXPECT_EQ(gbk("A米 1"), "A\xC3\xD7 1");
}

TEST(Gbk, UsesCodePage936NotGb2312) {
  // Code page 936 maps 0xA1A4 to U+00B7 (middle dot) and 0xA1AA to U+2014; GB2312 differs on both.
  EXPECT_EQ(gbkToUtf8("\xA1\xA4"), "\xC2\xB7");
  EXPECT_EQ(gbkToUtf8("\xA1\xAA"), "\xE2\x80\x94");
  EXPECT_EQ(gbkToUtf8("\x80"), "\xE2\x82\xAC");  // the euro sign of code page 936
}

TEST(Gbk, ReportsWhatCannotConvert) {
  size_t bad = 99;
  EXPECT_FALSE(utf8ToGbk("ab\xF0\x9F\x98\x80z", &bad));  // an emoji has no GBK code
  EXPECT_EQ(bad, 2u);
  size_t replaced = 0;
  EXPECT_EQ(utf8ToGbkLossy("ab\xF0\x9F\x98\x80z", &replaced), "ab?z");
  EXPECT_EQ(replaced, 1u);
  EXPECT_FALSE(gbkToUtf8("a\xB9"));  // a lead byte cut off at the end
  EXPECT_EQ(gbkToCodepoints("a\xB9\xCC\xFF"), (std::u32string{U'a', U'固', 0xFFFD}));
}

class IniTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_ini_" + std::to_string(::getpid()));
  std::string path = (dir / "ComConfig.ini").string();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void writeText(const std::string& s) { std::ofstream(path, std::ios::binary) << s; }
  std::string readText() {
    return readFile(path, 1 << 20).value_or("<missing>");
  }
};

TEST_F(IniTest, MissingFileOrKeyGivesDefault) {
  EXPECT_EQ(readProfileInt(path, "Com", "0", 0), 0);
  EXPECT_EQ(readProfileInt(path, "Zuduvi", "1", 7), 7);
  writeText("[Com]\n0=3\n");
  EXPECT_EQ(readProfileInt(path, "Com", "1", 0), 0);
  EXPECT_EQ(readProfileInt(path, "Other", "0", 5), 5);
}

TEST_F(IniTest, ProfileIntegerValues) {
  writeText("[Com]\r\n0=3\r\n1 = 12 \r\n2=-4\r\n3=abc\r\n4=42xyz\r\n5=99999999999\r\n[zuduvi]\r\n1=9600\r\n");
  struct Case { const char* key; int32_t want; } cases[] = {{"0", 3}, {"1", 12}, {"2", -4}, {"3", 0}, {"4", 42}, {"5", INT32_MAX}};
  for (auto c : cases) EXPECT_EQ(readProfileInt(path, "Com", c.key, -1), c.want) << c.key;
  EXPECT_EQ(readProfileInt(path, "COM", "0", -1), 3);  // names compare without case
  EXPECT_EQ(readProfileInt(path, "Zuduvi", "1", 0), 9600);
}

TEST_F(IniTest, WriteKeepsEverythingElse) {
  writeText("; ports of the heads\r\n[Com]\r\n0=1\r\nextra=keep me\r\n\r\n[Zuduvi]\r\n1=9600\r\n");
  ASSERT_TRUE(writeProfileInt(path, "Com", "0", 5));
  ASSERT_TRUE(writeProfileInt(path, "Com", "7", 8));
  EXPECT_EQ(readText(), "; ports of the heads\r\n[Com]\r\n0=5\r\nextra=keep me\r\n7=8\r\n\r\n[Zuduvi]\r\n1=9600\r\n");
}

TEST_F(IniTest, WriteCreatesFileAndSection) {
  ASSERT_TRUE(writeProfileInt(path, "Com", "3", 2));
  EXPECT_EQ(readText(), "[Com]\n3=2\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
}

TEST_F(IniTest, FailedWriteLeavesNoFile) {
  std::string err;
  EXPECT_FALSE(writeProfileInt((dir / "no/such/folder.ini").string(), "Com", "0", 1, &err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace mq
