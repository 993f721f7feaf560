// What every symbology shares: the index, trimming, check digit helpers, module widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include <cstdint>

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

TEST(BarcodeEncoding, RefusesAnUnknownIndexAndEmptyData) {
  barvel_test::expectRefusals({
      {24, "1", "没有第24种条码（条码类型是0到23）"},
      {3, "", "Code39 没有数据可编码"},
  });
  barvel_test::expectRefused({{24, "1"}, {-1, "1"}});
}

TEST(BarcodeEncoding, DigitSymbologiesTrimBlanksOnlyAtBothEnds) {
  EXPECT_EQ(pattern(0, "  0123  "), pattern(0, "0123"));
  EXPECT_EQ(pattern(14, "  5901234123457 "), pattern(14, "5901234123457"));
  for (const char* other : {"\t5901234123457", "5901234123457\r\n", "\xA0" "5901234123457", "5901234123457\xFF"})
    EXPECT_EQ(pattern(14, other), "") << other;
  EXPECT_EQ(pattern(7, " 12 "), pattern(7, "12"));
  // Text symbologies keep their blanks: a space is a Code 39 character.
  EXPECT_NE(pattern(3, " A "), pattern(3, "A"));
}

TEST(BarcodeEncoding, CheckDigitHelpers) {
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

TEST(BarcodeEncoding, ModuleWidthsClampTheRatioBySymbology) {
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
