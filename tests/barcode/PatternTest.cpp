// Text → bar pattern, symbology by symbology, against published bar widths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "BarcodeTestSupport.h"
#include "Tables.h"

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

struct Case {
  int symbology;
  std::string text;
  std::string expected;
};

TEST(BarcodePattern, SymbologiesWithoutADecoderMatchPublishedWidths) {
  const std::vector<Case> cases = {
      // Interleaved 2 of 5: pairs 12 and 34 between start 5050 and stop 605.
      {0, "1234", "5050" "6051505061" "6060515051" "605"},
      {0, "234", "5050" "5051606051" "6060515051" "605"},  // an odd count gets a leading zero: 02 34
      // Industrial 2 of 5: every element a bar, wide or narrow, with a narrow space.
      {1, "1", "606050" "6050505060" "605060"},
      {1, "0", "606050" "5050606050" "605060"},
      // Matrix 2 of 5: three bars and three spaces per digit.
      {2, "1", "705050" "605060" "70505"},
      {2, "0", "705050" "506150" "70505"},
      // MSI: 4 bits per digit, modulo-10 check digit 4 for 1234.
      {10, "1234", "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515"},
      // POSTNET: frame bars around 5 bars per digit, 0 digits as half bars (on the baseline), the
      // correction digit last: 1+2+3+4+5 = 15, so 5 brings it to 20.
      {11, "12345", "51" "A1A1A15151" "A1A151A151" "A1A15151A1" "A151A1A151" "A151A151A1" "A151A151A1" "5"},
      {11, "00000", "51" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pattern(c.symbology, c.text), c.expected) << c.symbology << " " << c.text;
}

TEST(BarcodePattern, MsiCheckDigitFollowsTheModulo10Rule) {
  // 1234567: odd positions 7 5 3 1 → 1357 × 2 = 2714 → 14, plus 6 + 4 + 2 → 26 → 4.
  const std::string p = pattern(10, "1234567");
  ASSERT_GE(p.size(), 11u);
  EXPECT_EQ(p.substr(p.size() - 11, 8), mq::barvel::tables::kMsi[4]);
  const std::string q = pattern(10, "80");  // 0 → 0, plus 8 → check 2
  EXPECT_EQ(q.substr(q.size() - 11, 8), mq::barvel::tables::kMsi[2]);
}

TEST(BarcodePattern, EanAndUpcMatchPublishedSets) {
  const std::vector<Case> cases = {
      // EAN-13 with first digit 0: all six left digits in set A.
      {14, "0123456789012", "50516151516080505260625050805050525151527051715061606061505"},
      // UPC-E 123456: the UPC-A number 0 12345 00006 has check digit 5 → parity EooEEo;
      // the end guard alternates space and bar.
      {16, "123456", "505061615160805170507150508050505"},
      // Number system 1: 1 12345 00006 checks to 2, parities swapped.
      {17, "123456", "505161515160535170506253505050505"},
      // Add-ons: 12 mod 4 = 0 → A A; 51234 checks to 9 → A A B A B.
      {18, "12", "5061615051516"},
      {19, "51234", "5060625051615051606050805051705"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pattern(c.symbology, c.text), c.expected) << c.symbology << " " << c.text;

  // One digit short: the check digit is appended (after leading zeros up to that length);
  // full length: it is verified. Each text encodes as the full one beside it.
  const std::vector<Case> same = {
      {14, "012345678901", "0123456789012"}, {14, "590123412345", "5901234123457"},
      {14, "12", "0000000000123"},           {13, "1234567", "12345670"},
      {13, "12345", "00123457"},             {15, "03600029145", "036000291452"},
      {16, "0123456", "123456"},             {16, "01234565", "123456"},
      {17, "11234562", "123456"},            {16, "123", "000123"},
      {18, "1", "01"},                       {19, "7", "00007"},
  };
  for (const Case& c : same)
    EXPECT_EQ(pattern(c.symbology, c.text), pattern(c.symbology, c.expected)) << c.symbology << " " << c.text;
}

TEST(BarcodePattern, RefusalsNameTheCharacterAndItsPosition) {
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {7, "12a4", "Code128C 只能编码数字：第3个字符 'a'"},
      {22, "12a4", "EAN128C 只能编码数字：第3个字符 'a'"},
      {11, "123456", "PostNet 要5、9或11位数字：现在有6位"},
      {14, "590123412345\xD6\xD0", "EAN13 只能编码数字：第13个字符 0xD6"},  // a GBK character after the digits
      {14, "\xA1\xA1" "590123412345", "EAN13 只能编码数字：第1个字符 0xA1"},   // a full-width space
      {7, "12\t", "Code128C 只能编码数字：第3个字符 0x09"},
      {21, "\x1d" "10A", "EAN128B 的数据不能以分隔符（FNC1）开头或结尾"},
      {0, "  12x", "2_5_interleaved 只能编码数字：第5个字符 'x'"},  // positions count in the text given
      {5, "Lot a1", "Code128A 只能编码大写字母、数字、符号和控制字符（ASCII 0到95）：第2个字符 'o'"},
      {20, "L a", "EAN128A 只能编码大写字母、数字、符号和控制字符（ASCII 0到95）：第3个字符 'a'"},
      {6, "A\x01", "Code128B 只能编码可打印的ASCII字符（32到127）：第2个字符 0x01"},
      {3, "AB*C", "Code39 只能编码大写字母、数字和 - . 空格 $ / + %：第3个字符 '*'"},
      {3, "Ab", "Code39 只能编码大写字母、数字和 - . 空格 $ / + %：第2个字符 'b'"},
      {8, "A[", "Code93 只能编码大写字母、数字和 - . 空格 $ / + %：第2个字符 '['"},
      {12, "12B4", "Codebar 只能编码数字和 - $ : / . +：第3个字符 'B'"},
      {4, "caf\xE9", "Code39 Extended 只能编码ASCII字符（0到127）：第4个字符 0xE9"},
      {23, "x\x80", "Code128Auto 只能编码ASCII字符（0到127）：第2个字符 0x80"},
      {14, "5901234123450", "EAN13 的校验位不对：第13位是 0，应为 7"},
      {14, "59012341234570", "EAN13 要12位数字（自动加校验位）或13位数字（含校验位）：现在有14位"},
      {13, "96385070", "EAN8 的校验位不对：第8位是 0，应为 4"},
      {15, "0360002914520", "UPC_A 要11位数字（自动加校验位）或12位数字（含校验位）：现在有13位"},
      {16, "1234565", "UPC_E0 的数字系统是 0：第1位是 1"},
      {17, "01234562", "UPC_E1 的数字系统是 1：第1位是 0"},
      {16, "01234567", "UPC_E0 的校验位不对：第8位是 7，应为 5"},
      {16, "012345650", "UPC_E0 要6位数字，或加上数字系统的7位，或再加校验位的8位：现在有9位"},
      {18, "123", "UPC Supp2 最多2位数字：现在有3位"},
      {19, "123456", "UPC Supp5 最多5位数字：现在有6位"},
      {24, "1", "没有第24种条码（条码类型是0到23）"},
      {3, "", "Code39 没有数据可编码"},
      {14, "   ", "EAN13 没有数据可编码"},
  };
  for (const auto& [sym, text, why] : cases) {
    std::string got;
    EXPECT_EQ(pattern(sym, text, &got), "") << sym << " " << text;
    EXPECT_EQ(got, why) << sym << " " << text;
  }
}

TEST(BarcodePattern, RefusedTextsGiveNoPatternAndAReason) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "12a4"},          {1, "1 2"},           {2, "x"},     {10, "12-3"},
      {11, "1.2"},          {11, "1"},            {11, "1234567890"},          {13, "123456789"},    {14, "12345678901234"},
      {15, "12345678901a"}, {16, "12a4567"},      {18, "1x"},   {19, "1234y"},
      {8, "abc"},           {12, "12x"},          {12, "a"},    {4, "caf\xE9"},
      {9, "caf\xE9"},       {23, "caf\xE9"},      {24, "1"},    {-1, "1"},
      {5, "a"},             {20, "a"},            {6, "\xE9"},  {21, "\x7F\x01"},
      {7, "1A"},            {3, "abc"},           {3, "*"},     {12, "A"},
  };
  for (const auto& [sym, text] : cases) {
    std::string why;
    EXPECT_EQ(pattern(sym, text, &why), "") << sym << " " << text;
    EXPECT_FALSE(why.empty()) << sym << " " << text;
  }
}

TEST(BarcodePattern, DigitSymbologiesTrimBlanksOnlyAtBothEnds) {
  EXPECT_EQ(pattern(0, "  0123  "), pattern(0, "0123"));
  EXPECT_EQ(pattern(14, "  5901234123457 "), pattern(14, "5901234123457"));
  for (const char* other : {"\t5901234123457", "5901234123457\r\n", "\xA0" "5901234123457", "5901234123457\xFF"})
    EXPECT_EQ(pattern(14, other), "") << other;
  EXPECT_EQ(pattern(7, " 12 "), pattern(7, "12"));
  // Text symbologies keep their blanks: a space is a Code 39 character.
  EXPECT_NE(pattern(3, " A "), pattern(3, "A"));
}

TEST(BarcodePattern, Code39FramesItsDataWithStars) {
  const std::string star = "515060605";
  EXPECT_EQ(pattern(3, "-"), star + "0" + "515050606" + "0" + star);
  EXPECT_EQ(pattern(4, "*"), pattern(3, "/J"));  // full ASCII spells the star out
}

TEST(BarcodePattern, FullAsciiVariantsEncodeThroughTheirShiftPairs) {
  EXPECT_EQ(pattern(8, "a"), "");
  // After the start: the shift (+) then 'A' for 'a'; the shift (/) then 'D' and 'O' for '$' and '/'.
  const auto w = [](const char* widths) { return BarcodeEncoder::widthsToPattern(widths); };
  EXPECT_EQ(pattern(9, "a").substr(6, 12), w("122211") + w("211113"));
  EXPECT_EQ(pattern(9, "$/").substr(6, 24), w("311121") + w("221112") + w("311121") + w("121122"));
  EXPECT_EQ(pattern(4, "a$\x7F"), pattern(3, "+A/D%T"));
  EXPECT_EQ(pattern(4, "\x01 -.9@"), pattern(3, "$A -.9%V"));
}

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

TEST(BarcodePattern, Code128SetsAndCheckCharacter) {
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

TEST(BarcodePattern, AutomaticSelectionTracesOnlyOnRequestAndOnlyToStandardError) {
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

TEST(BarcodePattern, CheckDigitHelpers) {
  EXPECT_EQ(BarcodeEncoder::mod10CheckDigit("590123412345"), "5901234123457");
  EXPECT_EQ(BarcodeEncoder::mod10CheckDigit("03600029145"), "036000291452");
  EXPECT_EQ(BarcodeEncoder::mod10CheckDigit("9638507"), "96385074");
  BarcodeEncoder enc;
  enc.checksumMethod = 0;
  EXPECT_EQ(enc.checkDigitStep("123"), "123");
  enc.checksumMethod = 2;
  EXPECT_EQ(enc.checkDigitStep("123"), "");
  enc.text = "12";
  EXPECT_EQ(enc.padLeftZeros(5), "00012");
  EXPECT_EQ(enc.padLeftZeros(1), "12");
  EXPECT_EQ(BarcodeEncoder::widthsToPattern("131112"), "525051");
}

TEST(BarcodePattern, WithTheChecksumOnEanTakesOneDigitFewerAndAppendsItsCheck) {
  // The library never turns it on; the encoders still honour it.
  BarcodeEncoder enc;
  enc.symbology = 14;
  enc.checksum = true;
  enc.text = "590123412345";
  enc.computeModuleWidths();
  EXPECT_EQ(enc.encode(), pattern(14, "5901234123457"));
  enc.symbology = 3;
  enc.text = "A";  // check value 10 → 'A'
  EXPECT_EQ(enc.encode(), pattern(3, "AA"));
}

TEST(BarcodePattern, ModuleWidthsClampTheRatioBySymbology) {
  struct W {
    int symbology;
    double ratio;
    double clamped;
    uint8_t widths[4];
  };
  const std::vector<W> cases = {
      {14, 2.0, 2.0, {1, 2, 3, 4}},  {2, 2.0, 2.25, {1, 2, 3, 4}},  {0, 3.5, 3.0, {1, 3, 4, 6}},
      {0, 1.0, 2.0, {1, 2, 3, 4}},   {5, 1.0, 1.0, {1, 1, 1, 2}},   {23, 3.5, 3.5, {1, 3, 4, 6}},
      {12, 2.6, 2.6, {1, 2, 3, 4}},  {11, 0.5, 0.5, {1, 0, 0, 0}},
  };
  for (const W& c : cases) {
    BarcodeEncoder enc;
    enc.symbology = c.symbology;
    enc.ratio = c.ratio;
    enc.computeModuleWidths();
    EXPECT_DOUBLE_EQ(enc.ratio, c.clamped) << c.symbology;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(enc.moduleWidths[i], c.widths[i]) << c.symbology << " " << i;
  }
}

}  // namespace
