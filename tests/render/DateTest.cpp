#include <gtest/gtest.h>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Date.h"
#include "render/Text.h"
#include "tests/render/FakeFont.h"

namespace mq {
namespace {

const std::array<std::string, 12>& months() {
  static const CText e;
  return e.monthNames;
}

std::string fmt(LocalDateTime now, DateParams p) { return gbkToUtf8Lossy(formatDate(p, FixedClock(now), months())); }

TEST(Date, ShiftsFollowTheRealCalendar) {
  struct Case {
    LocalDateTime now;
    DateParams p;
    const char* want;
  } cases[] = {
      {{2012, 2, 28}, {0, 0, 0, 1, 0}, "2012/02/29"},        // leap year
      {{2013, 2, 28}, {0, 0, 0, 1, 0}, "2013/03/01"},
      {{2013, 1, 31}, {0, 0, 1, 0, 0}, "2013/03/02"},        // a month is 30 days
      {{2012, 2, 29}, {0, 1, 0, 0, 0}, "2013/02/29"},        // the year number moves, the day does not
      {{2013, 12, 25}, {2, 0, 0, 0, 1}, "2014-01-01"},       // a week is 7 days
      {{2026, 12, 24}, {0, 0, 6, 0, 0}, "2027/06/22"},       // best before: 180 days
      {{2024, 1, 1}, {0, 0, 12, 5, 2}, "2025/01/14"},        // 360 + 5 + 14 days
      {{1999, 12, 31}, {15, 0, 0, 1, 0}, "2000"},
      {{2000, 3, 1}, {0, 0, 0, -1, 0}, "2000/02/29"},        // a negative shift goes back
      {{2026, 1, 1}, {0, 0, 0, 49711, 0}, "2162/02/08"},     // beyond 32 bits of seconds: no wrap
      {{2026, 1, 1}, {0, 0, 0, -739616, 0}, "1/01/01"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.now, c.p), c.want) << c.want;
}

TEST(Date, TheTwentyFourFormats) {
  const LocalDateTime t{2009, 5, 1, 7, 8, 9};
  const char* want[kDateFormatCount] = {
      "2009/05/01", "2009.05.01", "2009-05-01", "05/01/2009", "07:08:09", "2009年五月01日",
      "05.01.2009", "05-01-2009", "09/05/01", "09.05.01", "09-05-01", "05/01/09",
      "09年五月01日", "05.01.09", "05-01-09", "2009", "09", "05", "五月", "01", "07:08", "07", "08", "09"};
  for (int f = 0; f < kDateFormatCount; ++f) EXPECT_EQ(fmt(t, {f}), want[f]) << f;
  EXPECT_EQ(fmt(t, {24}), "");
  EXPECT_EQ(fmt(t, {-1}), "");
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {18}), "十二月");
  // A day offset moves the date but not the time of day.
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {4, 0, 0, 3, 0}), "23:59:58");
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {0, 0, 0, 3, 0}), "2027/01/03");
  // YY is the last two characters of the year number, even an offset one.
  EXPECT_EQ(fmt({2009, 1, 1}, {16, 95}), "04");
  EXPECT_EQ(fmt({5, 1, 1}, {16}), "5");
}

TEST(Date, ElementTextEndsWithOneSpaceAndKeepsItsSize) {
  SilentUi ui;
  CText e;
  e.kind = kKindDate;
  e.font = std::make_shared<test::FakeFont>(1, 7);
  e.dateFormat = 0;
  e.dayOffset = 1;
  e.text = "2000/01/01 ";
  renderText(e, 4, 5, ui);
  const Rect before = e.rect;
  refreshDate(e, FixedClock({2012, 2, 28, 12}), ui);
  EXPECT_EQ(e.text, "2012/02/29 ");
  EXPECT_EQ(e.rect, before);
  EXPECT_EQ(e.raster.width(), before.width());

  e.partDateFormat[1] = 5;
  e.partMonthOffset[1] = 1;
  formatPartDate(e, 1, FixedClock({2009, 4, 1}));
  EXPECT_EQ(e.partText[1], gbk("2009年五月01日"));  // 30 days after 1 April, no trailing space
}

}  // namespace
}  // namespace mq
