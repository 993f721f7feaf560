// Code 93 and its full-ASCII form: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using barvel_test::pattern;
using mq::barvel::BarcodeEncoder;

namespace {

TEST(Code93Pattern, FullAsciiEncodesThroughShiftPairs) {
  EXPECT_EQ(pattern(8, "a"), "");
  // After the start: the shift (+) then 'A' for 'a'; the shift (/) then 'D' and 'O' for '$' and '/'.
  const auto w = [](const char* widths) { return BarcodeEncoder::widthsToPattern(widths); };
  EXPECT_EQ(pattern(9, "a").substr(6, 12), w("122211") + w("211113"));
  EXPECT_EQ(pattern(9, "$/").substr(6, 24), w("311121") + w("221112") + w("311121") + w("121122"));
}

TEST(Code93Pattern, RefusalsNameTheCharacterAndItsPosition) {
  barvel_test::expectRefusals({
      {8, "A[", "Code93 只能编码大写字母、数字和 - . 空格 $ / + %：第2个字符 '['"},
  });
  barvel_test::expectRefused({{8, "abc"}, {9, "caf\xE9"}});
}

}  // namespace
