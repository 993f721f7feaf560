// Code 39 and its full-ASCII form: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

TEST(Code39Pattern, FramesItsDataWithStars) {
  const std::string star = "515060605";
  EXPECT_EQ(pattern(3, "-"), star + "0" + "515050606" + "0" + star);
  EXPECT_EQ(pattern(4, "*"), pattern(3, "/J"));  // full ASCII spells the star out
}

TEST(Code39Pattern, FullAsciiEncodesThroughShiftPairs) {
  EXPECT_EQ(pattern(4, "a$\x7F"), pattern(3, "+A/D%T"));
  EXPECT_EQ(pattern(4, "\x01 -.9@"), pattern(3, "$A -.9%V"));
}

TEST(Code39Pattern, RefusalsNameTheCharacterAndItsPosition) {
  barvel_test::expectRefusals({
      {3, "AB*C", "Code39 只能编码大写字母、数字和 - . 空格 $ / + %：第3个字符 '*'"},
      {3, "Ab", "Code39 只能编码大写字母、数字和 - . 空格 $ / + %：第2个字符 'b'"},
      {4, "caf\xE9", "Code39 Extended 只能编码ASCII字符（0到127）：第4个字符 0xE9"},
  });
  barvel_test::expectRefused({{4, "caf\xE9"}, {3, "abc"}, {3, "*"}});
}

TEST(Code39Pattern, WithTheChecksumAppendsTheModulo43Character) {
  // The library never turns it on; the encoder still honours it.
  BarcodeEncoder enc;
  enc.symbology = 3;
  enc.checksum = true;
  enc.text = "A";  // check value 10 → 'A'
  enc.computeModuleWidths();
  EXPECT_EQ(enc.encode(), pattern(3, "AA"));
}

}  // namespace
