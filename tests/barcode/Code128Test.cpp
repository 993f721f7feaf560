// Code 128 in its three sets, automatic, and GS1-128: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include <cstdlib>
#include "Tables.h"

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

// Splits a Code 128 pattern into symbol values (start … check) and checks the stop.
std::vector<int> code128Values(const std::string& p) {
  using namespace mq::barvel::tables;
  std::vector<int> values;
  EXPECT_EQ(p.size() % 6, 1u);
  EXPECT_EQ(p.substr(p.size() - 7), BarcodeEncoder::widthsToPattern(kCode128Stop));
  for (size_t i = 0; i + 6 <= p.size() - 7; i += 6) {
    const std::string sym = p.substr(i, 6);
    int v = -1;
    for (int k = 0; k < 103; ++k)
      if (BarcodeEncoder::widthsToPattern(kCode128Widths[k]) == sym) v = k;
    if (sym == BarcodeEncoder::widthsToPattern(kCode128StartA)) v = 103;
    if (sym == BarcodeEncoder::widthsToPattern(kCode128StartB)) v = 104;
    if (sym == BarcodeEncoder::widthsToPattern(kCode128StartC)) v = 105;
    values.push_back(v);
  }
  return values;
}

TEST(Code128Pattern, SetsAndCheckCharacter) {
  struct C128 {
    int symbology;
    std::string text;
    std::vector<int> symbols;  // start and data, without the check character
  };
  const std::vector<C128> cases = {
      {7, "123", {105, 1, 23}},
      {5, "AB", {103, 33, 34}},
      {5, "A\x01\x1F", {103, 33, 65, 95}},  // set A's control characters
      {20, "AB", {103, 102, 33, 34}},
      // GS1-128 in every set: FNC1 after the start and in place of the group separator; set C
      // keeps an odd digit in set B rather than add a zero.
      {21, "10ab\x1d" "21", {104, 102, 17, 16, 65, 66, 102, 18, 17}},
      {22, "0112", {105, 102, 1, 12}},
      {22, "123", {105, 102, 12, 100, 19}},
      {22, "10123\x1d" "2112", {105, 102, 10, 12, 100, 19, 102, 99, 21, 12}},
      {20, "10A\x1d" "21B", {103, 102, 17, 16, 33, 102, 18, 17, 34}},
      {6, "a~\x7F", {104, 65, 94, 95}},
      // Automatic: A, then C for the four digits, then A again (ties go to A).
      {23, "AB1234CD", {103, 33, 34, 99, 12, 34, 101, 35, 36}},
      {23, "AB123", {103, 33, 34, 17, 99, 23}},
      {23, "12345", {105, 12, 34, 100, 21}},  // the last odd digit in set B: no zero added
      {23, "7", {104, 23}},
      {23, "00001", {105, 0, 0, 100, 17}},
      {23, "1234abc", {105, 12, 34, 100, 65, 66, 67}},
      {23, "a12b", {104, 65, 17, 18, 66}},
      {23, "A1234567", {103, 33, 17, 99, 23, 45, 67}},
      {23, "ab1234cd", {104, 65, 66, 99, 12, 34, 100, 67, 68}},
      {23, "a\x01", {104, 65, 101, 65}},
  };
  for (const C128& c : cases) {
    std::vector<int> got = code128Values(pattern(c.symbology, c.text));
    ASSERT_EQ(got.size(), c.symbols.size() + 1) << c.symbology << " " << c.text;
    int sum = got[0];
    for (size_t i = 1; i + 1 < got.size(); ++i) sum += static_cast<int>(i) * got[i];
    EXPECT_EQ(got.back(), sum % 103) << c.text;
    got.pop_back();
    EXPECT_EQ(got, c.symbols) << c.symbology << " " << c.text;
  }
  EXPECT_NE(pattern(21, "Hello!"), pattern(6, "Hello!"));
  EXPECT_NE(pattern(22, "987654"), pattern(7, "987654"));
}

TEST(Code128Pattern, AutomaticSelectionTracesOnlyOnRequestAndOnlyToStandardError) {
  unsetenv("BARVEL_TRACE");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  pattern(23, "AB12");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("BARVEL_TRACE", "1", 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  pattern(23, "AB12");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("BARVEL_TRACE");
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "\nA[0]=1 A[1]=1 A[2]=0 A[3]=0 \nB[0]=1 B[1]=1 B[2]=0 B[3]=0 \n"
            "C[0]=0 C[1]=0 C[2]=1 C[3]=1 \n");
}

TEST(Code128Pattern, RefusalsNameTheCharacterAndItsPosition) {
  barvel_test::expectRefusals({
      {7, "12a4", "Code128C 只能编码数字：第3个字符 'a'"},
      {22, "12a4", "EAN128C 只能编码数字：第3个字符 'a'"},
      {7, "12\t", "Code128C 只能编码数字：第3个字符 0x09"},
      {21, "\x1d" "10A", "EAN128B 的数据不能以分隔符（FNC1）开头或结尾"},
      {5, "Lot a1", "Code128A 只能编码大写字母、数字、符号和控制字符（ASCII 0到95）：第2个字符 'o'"},
      {20, "L a", "EAN128A 只能编码大写字母、数字、符号和控制字符（ASCII 0到95）：第3个字符 'a'"},
      {6, "A\x01", "Code128B 只能编码可打印的ASCII字符（32到127）：第2个字符 0x01"},
      {23, "x\x80", "Code128Auto 只能编码ASCII字符（0到127）：第2个字符 0x80"},
  });
  barvel_test::expectRefused({{23, "caf\xE9"}, {5, "a"}, {20, "a"}, {6, "\xE9"}, {21, "\x7F\x01"}, {7, "1A"}});
}

}  // namespace
