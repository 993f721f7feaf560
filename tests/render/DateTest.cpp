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
  const char* want[kFirstIndustrialDateFormat] = {
      "2009/05/01", "2009.05.01", "2009-05-01", "05/01/2009", "07:08:09", "2009年五月01日",
      "05.01.2009", "05-01-2009", "09/05/01", "09.05.01", "09-05-01", "05/01/09",
      "09年五月01日", "05.01.09", "05-01-09", "2009", "09", "05", "五月", "01", "07:08", "07", "08", "09"};
  for (int f = 0; f < kFirstIndustrialDateFormat; ++f) EXPECT_EQ(fmt(t, {f}), want[f]) << f;
  EXPECT_EQ(fmt(t, {kDateFormatCount}), "");
  EXPECT_EQ(fmt(t, {-1}), "");
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {18}), "十二月");
  // A day offset moves the date but not the time of day.
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {4, 0, 0, 3, 0}), "23:59:58");
  EXPECT_EQ(fmt({2026, 12, 31, 23, 59, 58}, {0, 0, 0, 3, 0}), "2027/01/03");
  // YY is the last two characters of the year number, even an offset one.
  EXPECT_EQ(fmt({2009, 1, 1}, {16, 95}), "04");
  EXPECT_EQ(fmt({5, 1, 1}, {16}), "5");
}

PlantCalendar plant(const char* dayStart, bool calendarMonths = false) {
  PlantCalendar c;
  c.dayStartMinute = *parseTimeOfDay(dayStart);
  c.shifts = {{"B", 14 * 60}, {"A", 6 * 60}, {"C", 22 * 60}};  // in any order
  c.calendarMonths = calendarMonths;
  return c;
}

TEST(Date, IndustrialCodesByThePlantCalendar) {
  enum { YYMMDD = 24, YYYYMMDD, DDD, YDDD, YYDDD, WW, YYWW, D, SHIFT, DDMMMYYYY };
  const PlantCalendar midnight = plant("00:00"), six = plant("06:00"), calMonths = plant("00:00", true);
  struct Case {
    LocalDateTime now;
    DateParams p;
    const PlantCalendar& cal;
    const char* want;
  } cases[] = {
      // 2026-12-25, a Friday
      {{2026, 12, 25, 10}, {YYMMDD}, midnight, "261225"},
      {{2026, 12, 25, 10}, {YYYYMMDD}, midnight, "20261225"},
      {{2026, 12, 25, 10}, {DDD}, midnight, "359"},
      {{2026, 12, 25, 10}, {YDDD}, midnight, "6359"},
      {{2026, 12, 25, 10}, {YYDDD}, midnight, "26359"},
      {{2026, 12, 25, 10}, {WW}, midnight, "52"},
      {{2026, 12, 25, 10}, {YYWW}, midnight, "2652"},
      {{2026, 12, 25, 10}, {D}, midnight, "5"},
      {{2026, 12, 25, 15}, {SHIFT}, midnight, "B"},
      {{2026, 12, 25, 10}, {DDMMMYYYY}, midnight, "25DEC2026"},
      // year ends, leap days, Julian days
      {{2026, 1, 1}, {DDD}, midnight, "001"},
      {{2024, 2, 29}, {YDDD}, midnight, "4060"},
      {{2024, 12, 31}, {DDD}, midnight, "366"},
      {{2023, 12, 31}, {YYDDD}, midnight, "23365"},
      {{2024, 2, 28}, {YYMMDD, 0, 0, 1}, midnight, "240229"},
      {{2012, 2, 29}, {YYMMDD, 1}, midnight, "130228"},  // a code's year offset lands on a real day
      {{2012, 2, 29}, {DDMMMYYYY, 4}, midnight, "29FEB2016"},
      // ISO weeks: 2026 begins on a Thursday and has 53; its last days run into 2027
      {{2026, 12, 31}, {YYWW}, midnight, "2653"},
      {{2027, 1, 3}, {YYWW}, midnight, "2653"},
      {{2027, 1, 3}, {D}, midnight, "7"},
      {{2027, 1, 4}, {YYWW}, midnight, "2701"},
      {{2024, 12, 31}, {YYWW}, midnight, "2501"},  // a Tuesday in week 1 of 2025
      {{2024, 12, 31}, {WW}, midnight, "01"},
      {{2008, 12, 29}, {YYWW}, midnight, "0901"},
      {{2021, 1, 3}, {YYWW}, midnight, "2053"},
      {{2021, 1, 4}, {D}, midnight, "1"},
      // production day rollover at 06:00: dates read the day before, times of day do not move
      {{2027, 1, 1, 5, 59, 59}, {YYMMDD}, six, "261231"},
      {{2027, 1, 1, 6, 0, 0}, {YYMMDD}, six, "270101"},
      {{2027, 1, 1, 5, 59, 59}, {0}, six, "2026/12/31"},
      {{2027, 1, 1, 5, 59, 59}, {4}, six, "05:59:59"},
      {{2027, 1, 1, 5, 59, 59}, {YYWW}, six, "2653"},
      {{2024, 3, 1, 5, 0}, {DDD, 0, 0, 1}, six, "061"},  // 29 February, then one day on
      // shifts A 06:00, B 14:00, C 22:00; before 06:00 the night shift still runs
      {{2026, 12, 25, 0, 0}, {SHIFT}, midnight, "C"},
      {{2026, 12, 25, 5, 59, 59}, {SHIFT}, midnight, "C"},
      {{2026, 12, 25, 6, 0}, {SHIFT}, midnight, "A"},
      {{2026, 12, 25, 13, 59, 59}, {SHIFT}, midnight, "A"},
      {{2026, 12, 25, 14, 0}, {SHIFT}, midnight, "B"},
      {{2026, 12, 25, 21, 59}, {SHIFT}, midnight, "B"},
      {{2026, 12, 25, 22, 0}, {SHIFT}, midnight, "C"},
      {{2026, 12, 25, 23, 59, 59}, {SHIFT, 0, 0, 3}, midnight, "C"},
      // calendar months, clamped to the month's end; 30 days when the plant does not count so
      {{2026, 8, 31}, {YYMMDD, 0, 6}, calMonths, "270228"},
      {{2027, 8, 31}, {YYMMDD, 0, 6}, calMonths, "280229"},
      {{2026, 1, 31}, {0, 0, 1}, calMonths, "2026/02/28"},
      {{2026, 3, 31}, {0, 0, -1}, calMonths, "2026/02/28"},
      {{2026, 12, 31}, {0, 0, 2, 1}, calMonths, "2027/03/01"},  // months first, then days
      {{2026, 10, 31}, {YYYYMMDD, 0, 14}, calMonths, "20271231"},
      {{2026, 8, 31}, {YYMMDD, 0, 6}, midnight, "270227"},
  };
  for (const auto& c : cases) {
    FixedClock clock(c.now);
    clock.setCalendar(c.cal);
    EXPECT_EQ(gbkToUtf8Lossy(formatDate(c.p, clock, months())), c.want)
        << c.now.year << "-" << c.now.month << "-" << c.now.day << " " << c.now.hour << ":" << c.now.minute
        << " format " << c.p.format;
  }
  // Without shifts there is no shift code.
  EXPECT_EQ(fmt({2026, 12, 25, 15}, {SHIFT}), "");
  // Every format has its own label in the dialog's list.
  for (int f = 0; f < kDateFormatCount; ++f) EXPECT_STRNE(dateFormatLabel(f), "") << f;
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
