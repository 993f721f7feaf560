// MSI: text → bar pattern, its check digit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "Tables.h"

using barvel_test::pattern;

namespace {

TEST(MsiPattern, MatchesPublishedWidths) {
  barvel_test::expectPatterns({
      // MSI: 4 bits per digit, modulo-10 check digit 4 for 1234.
      {10, "1234", "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515"},
  });
  barvel_test::expectRefused({{10, "12-3"}});
}

TEST(MsiPattern, CheckDigitFollowsTheModulo10Rule) {
  // 1234567: odd positions 7 5 3 1 → 1357 × 2 = 2714 → 14, plus 6 + 4 + 2 → 26 → 4.
  const std::string p = pattern(10, "1234567");
  ASSERT_GE(p.size(), 11u);
  EXPECT_EQ(p.substr(p.size() - 11, 8), mq::barvel::tables::kMsi[4]);
  const std::string q = pattern(10, "80");  // 0 → 0, plus 8 → check 2
  EXPECT_EQ(q.substr(q.size() - 11, 8), mq::barvel::tables::kMsi[2]);
}

}  // namespace
