#include <gtest/gtest.h>

#include "model/CText.h"

namespace mq {
namespace {

// Every typed view writes the record field it stands for: an element set through the views has the
// record of one whose fields were set by hand, and reads back what it was given.
TEST(ElementViews, WriteTheFieldsTheyStandFor) {
  CText raw;
  raw.kind = kKindCaption;
  raw.rotation = 2700;
  raw.mirror = 2;
  raw.counterValue = 41, raw.counterStep = 3, raw.counterMin = -5, raw.counterMax = 900;
  raw.counterRepeat = 2, raw.counterRepeatCount = 1, raw.counterLoop = 1, raw.counterDown = 1;
  raw.dateFormat = 24, raw.yearOffset = 1, raw.monthOffset = 6, raw.dayOffset = -2, raw.weekOffset = 3;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto k = static_cast<int32_t>(i);
    raw.partKind[i] = k + 2;
    raw.partText[i] = "part" + std::to_string(i);
    raw.partDigits[i] = 10 + k;
    raw.partSuffix[i] = "sfx" + std::to_string(i);
    raw.partValue[i] = 20 + k, raw.partStep[i] = 30 + k, raw.partMin[i] = 40 + k, raw.partMax[i] = 50 + k;
    raw.partRepeat[i] = 60 + k, raw.partRepeatCount[i] = 70 + k, raw.partLoop[i] = 80 + k, raw.partDown[i] = 90 + k;
    raw.partDateFormat[i] = 100 + k, raw.partYearOffset[i] = 110 + k, raw.partMonthOffset[i] = 120 + k;
    raw.partDayOffset[i] = 130 + k, raw.partWeekOffset[i] = 140 + k;
  }

  CText typed;
  typed.setKind(ElementKind::Caption);
  typed.setTurn(Rotation::ThreeQuarters);
  typed.setMirroring(Mirror::TopBottom);
  typed.setCounterState(raw.counterState());
  typed.setDateParams(raw.dateParams());
  for (std::size_t i = 0; i < 3; ++i) typed.setPart(i, raw.part(i));
  EXPECT_TRUE(typed.sameRecord(raw));
  EXPECT_EQ(typed.counterDown, 1);  // not stored: compared on its own

  const CounterState c = typed.counterState();
  EXPECT_EQ((std::array{c.value, c.step, c.min, c.max, c.repeat, c.repeatCount, c.loop, c.down}),
            (std::array{41, 3, -5, 900, 2, 1, 1, 1}));
  const DateParams d = typed.dateParams();
  EXPECT_EQ((std::array{d.format, d.yearOffset, d.monthOffset, d.dayOffset, d.weekOffset}), (std::array{24, 1, 6, -2, 3}));
  const CaptionPart p = typed.part(2);
  EXPECT_EQ(p.kind, PartKind::External);
  EXPECT_EQ(p.text, "part2");
  EXPECT_EQ(p.source(), "sfx2");
  EXPECT_EQ(p.column(), 22);
  EXPECT_EQ((std::array{p.digits, p.counter.step, p.counter.min, p.counter.max, p.counter.repeat, p.counter.repeatCount,
                        p.counter.loop, p.counter.down}),
            (std::array{12, 32, 42, 52, 62, 72, 82, 92}));
  EXPECT_EQ((std::array{p.date.format, p.date.yearOffset, p.date.monthOffset, p.date.dayOffset, p.date.weekOffset}),
            (std::array{102, 112, 122, 132, 142}));
  EXPECT_TRUE(typed.hasPart(PartKind::Date));
  EXPECT_FALSE(typed.hasPart(PartKind::Fixed));
  EXPECT_TRUE(typed.flipsTopBottom());
  EXPECT_FALSE(typed.flipsLeftRight());
  EXPECT_TRUE(typed.turnedSideways());
}

// The fields that spreadsheet elements and 2D codes reuse are the counter's, as stored files have
// them.
TEST(ElementViews, ReusedFieldsAreTheCountersOnes) {
  CText e;
  e.nextRow() = 7;
  e.endRow() = 99;
  e.column() = 3;
  e.sheet() = "Sheet2";
  e.valueLength() = 5;
  EXPECT_EQ((std::array{e.counterDigits, e.counterMax, e.counterValue, e.frameWidth}), (std::array{7, 99, 3, 5}));
  EXPECT_EQ(e.counterSuffix, "Sheet2");
  CText code;
  code.moduleSize() = 4;
  code.errorCorrection() = 3;
  EXPECT_EQ(code.counterDigits, 4);
  EXPECT_EQ(code.codeShape(), 3);
}

}  // namespace
}  // namespace mq
