// POSTNET: text → bar pattern of full and half bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"

using barvel_test::pattern;

namespace {

TEST(PostnetPattern, MatchesPublishedWidths) {
  barvel_test::expectPatterns({
      // POSTNET: frame bars around 5 bars per digit, 0 digits as half bars (on the baseline), the
      // correction digit last: 1+2+3+4+5 = 15, so 5 brings it to 20.
      {11, "12345", "51" "A1A1A15151" "A1A151A151" "A1A15151A1" "A151A1A151" "A151A151A1" "A151A151A1" "5"},
      {11, "00000", "51" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5151A1A1A1" "5"},
  });
}

TEST(PostnetPattern, TakesFiveNineOrElevenDigits) {
  barvel_test::expectRefusals({{11, "123456", "PostNet 要5、9或11位数字：现在有6位"}});
  barvel_test::expectRefused({{11, "1.2"}, {11, "1"}, {11, "1234567890"}});
}

}  // namespace
