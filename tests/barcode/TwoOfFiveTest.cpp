// Interleaved, industrial and matrix 2 of 5: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using barvel_test::pattern;

namespace {

TEST(TwoOfFivePattern, MatchesPublishedWidths) {
  const std::vector<barvel_test::PatternCase> cases = {
      // Interleaved 2 of 5: pairs 12 and 34 between start 5050 and stop 605.
      {0, "1234", "5050" "6051505061" "6060515051" "605"},
      {0, "234", "5050" "5051606051" "6060515051" "605"},  // an odd count gets a leading zero: 02 34
      // Industrial 2 of 5: every element a bar, wide or narrow, with a narrow space.
      {1, "1", "606050" "6050505060" "605060"},
      {1, "0", "606050" "5050606050" "605060"},
      // Matrix 2 of 5: three bars and three spaces per digit.
      {2, "1", "705050" "605060" "70505"},
      {2, "0", "705050" "506150" "70505"},
  };
  barvel_test::expectPatterns(cases);
}

TEST(TwoOfFivePattern, RefusesWhatAreNotDigits) {
  barvel_test::expectRefusals({
      {0, "  12x", "2_5_interleaved 只能编码数字：第5个字符 'x'"},  // positions count in the text given
  });
  barvel_test::expectRefused({{0, "12a4"}, {1, "1 2"}, {2, "x"}});
}

}  // namespace
