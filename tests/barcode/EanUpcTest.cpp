// EAN-8, EAN-13, UPC-A, UPC-E and the add-ons: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

TEST(EanUpcPattern, MatchesPublishedSets) {
  const std::vector<barvel_test::PatternCase> cases = {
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
  for (const barvel_test::PatternCase& c : cases)
    EXPECT_EQ(pattern(c.symbology, c.text), c.expected) << c.symbology << " " << c.text;

  // One digit short: the check digit is appended (after leading zeros up to that length);
  // full length: it is verified. Each text encodes as the full one beside it.
  const std::vector<barvel_test::PatternCase> same = {
      {14, "012345678901", "0123456789012"}, {14, "590123412345", "5901234123457"},
      {14, "12", "0000000000123"},           {13, "1234567", "12345670"},
      {13, "12345", "00123457"},             {15, "03600029145", "036000291452"},
      {16, "0123456", "123456"},             {16, "01234565", "123456"},
      {17, "11234562", "123456"},            {16, "123", "000123"},
      {18, "1", "01"},                       {19, "7", "00007"},
      // UPC-E's check digit is that of the UPC-A number it stands for, in each of its four forms.
      {16, "01234505", "123450"},            {16, "01234531", "123453"},
      {16, "01234543", "123454"},            {16, "01234596", "123459"},
  };
  for (const barvel_test::PatternCase& c : same)
    EXPECT_EQ(pattern(c.symbology, c.text), pattern(c.symbology, c.expected)) << c.symbology << " " << c.text;
}

TEST(EanUpcPattern, RefusalsNameTheCharacterAndItsPosition) {
  barvel_test::expectRefusals({
      {14, "590123412345\xD6\xD0", "EAN13 只能编码数字：第13个字符 0xD6"},  // a GBK character after the digits
      {14, "\xA1\xA1" "590123412345", "EAN13 只能编码数字：第1个字符 0xA1"},   // a full-width space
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
      {14, "   ", "EAN13 没有数据可编码"},
  });
  barvel_test::expectRefused({{13, "123456789"}, {14, "12345678901234"}, {15, "12345678901a"}, {16, "12a4567"},
                              {18, "1x"}, {19, "1234y"}});
}

TEST(EanUpcPattern, WithTheChecksumOnEanTakesOneDigitFewerAndAppendsItsCheck) {
  // The library never turns it on; the encoders still honour it.
  BarcodeEncoder enc;
  enc.symbology = 14;
  enc.checksum = true;
  enc.text = "590123412345";
  enc.computeModuleWidths();
  EXPECT_EQ(enc.encode(), pattern(14, "5901234123457"));
}

}  // namespace
