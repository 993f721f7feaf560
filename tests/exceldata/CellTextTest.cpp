// Cell values as text: numbers, date serials, number formats.
#include "exceldata/CellText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mq::cells {
namespace {

TEST(CellText, NumbersAreShortestTextsThatReadBack) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"}, {-0.0, "0"}, {42, "42"}, {-7, "-7"}, {1234567, "1234567"}, {999999999999999, "999999999999999"},
      {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {-2.25, "-2.25"}, {0.00001, "0.00001"}, {0.000001, "1E-06"},
      {1e15, "1E+15"}, {1.5e20, "1.5E+20"}, {123456.789, "123456.789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.v), c.text) << c.v;
    EXPECT_EQ(std::strtod(numberText(c.v).c_str(), nullptr), c.v + 0.0);
  }
}

TEST(CellText, DateSerials) {
  struct Case {
    double serial;
    DateKind kind;
    bool date1904;
    const char* text;
  } cases[] = {
      {1, DateKind::Date, false, "1900/1/1"},
      {59, DateKind::Date, false, "1900/2/28"},
      {60, DateKind::Date, false, "1900/2/29"},  // the leap day workbooks count
      {61, DateKind::Date, false, "1900/3/1"},
      {45296, DateKind::Date, false, "2024/1/5"},
      {45296.5729976852, DateKind::DateTime, false, "2024/1/5 13:45:07"},
      {0.378472222222222, DateKind::Time, false, "9:05:00"},
      {45296.99999999, DateKind::DateTime, false, "2024/1/6 0:00:00"},  // rounds to the next day
      {0, DateKind::Date, true, "1904/1/1"},
      {43834, DateKind::Date, true, "2024/1/5"},
      {-1, DateKind::Date, false, "-1"},  // not a date: shown as the number
      {45296, DateKind::None, false, "45296"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialText(c.serial, c.kind, c.date1904), c.text) << c.serial;
}

TEST(CellText, NumberFormatsThatShowDates) {
  struct Case {
    const char* code;
    DateKind kind;
  } cases[] = {
      {"General", DateKind::None},          {"0.00", DateKind::None},
      {"yyyy-mm-dd", DateKind::Date},       {"yyyy\"年\"m\"月\"d\"日\"", DateKind::Date},
      {"mmm", DateKind::Date},              {"hh:mm:ss", DateKind::Time},
      {"h:mm AM/PM", DateKind::Time},       {"[h]:mm", DateKind::Time},
      {"yyyy/m/d h:mm", DateKind::DateTime}, {"[Red]0.00;[Blue]-0.00", DateKind::None},
      {"\"day\"0", DateKind::None},         {"0\\d", DateKind::None},
      {"[$-409]d-mmm-yy", DateKind::Date},  {"0.00E+00", DateKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(dateKindOfFormatCode(c.code), c.kind) << c.code;
  EXPECT_EQ(dateKindOfBuiltinFormat(14), DateKind::Date);
  EXPECT_EQ(dateKindOfBuiltinFormat(22), DateKind::DateTime);
  EXPECT_EQ(dateKindOfBuiltinFormat(21), DateKind::Time);
  EXPECT_EQ(dateKindOfBuiltinFormat(2), DateKind::None);
}

TEST(CellText, IsoForms) {
  EXPECT_EQ(isoText("2024-01-05"), "2024/1/5");
  EXPECT_EQ(isoText("2024-01-05 13:45:07"), "2024/1/5 13:45:07");
  EXPECT_EQ(isoText("2024-01-05T08:00:00"), "2024/1/5 8:00:00");
  EXPECT_EQ(isoText("09:05:00"), "9:05:00");
  EXPECT_EQ(isoText("next week"), "next week");
}

}  // namespace
}  // namespace mq::cells
