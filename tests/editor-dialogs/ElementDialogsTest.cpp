// The element dialogs' logic: what they show when they open, their spins and clamps, the counter's
// test list, the picture's checks, and what OK stores into the element.
#include "editor/dialogs/ElementDialogs.h"

#include <gtest/gtest.h>

#include "model/CText.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

using Messages = std::vector<RecordingUi::Message>;

std::string fixture(const char* name) { return std::string(MARQUILL_SOURCE_DIR) + "/tests/editor-dialogs/fixtures/" + name; }

TEST(ElementControls, OpenAndStoreRotationMirrorLock) {
  struct Case {
    int32_t rotation, mirror, locked;
    int checked;
    bool vertical, horizontal, lock;
  } cases[] = {
      {0, 0, 0, 0, false, false, false},   {900, 1, 1, 1, false, true, true}, {1800, 2, 0, 2, true, false, false},
      {2700, 3, 0, 3, true, true, false},  {450, 7, 5, -1, false, false, true},
  };
  for (const Case& c : cases) {
    ElementControls k;
    k.load(c.rotation, c.mirror, c.locked);
    EXPECT_EQ(k.checkedRotation, c.checked) << c.rotation;
    EXPECT_EQ(k.vertical, c.vertical) << c.mirror;
    EXPECT_EQ(k.horizontal, c.horizontal) << c.mirror;
    EXPECT_EQ(k.lock, c.lock) << c.locked;
  }
  // Both boxes give 3, one alone 2 or 1, none 0; a stored mirror the boxes cannot show becomes 0.
  struct Boxes {
    bool vertical, horizontal;
    int32_t mirror;
  } boxes[] = {{true, true, 3}, {true, false, 2}, {false, true, 1}, {false, false, 0}};
  for (const Boxes& b : boxes) {
    CText e;
    e.mirror = 7;
    e.locked = 1;
    ElementControls k;
    k.vertical = b.vertical;
    k.horizontal = b.horizontal;
    k.store(e, nullptr);
    EXPECT_EQ(e.mirror, b.mirror);
    EXPECT_EQ(e.locked, 0);
  }
  // With no rotation button checked the previous rotation stays; a checked one also sets the
  // font's escapement.
  CText e;
  e.rotation = 450;
  ElementControls none;
  none.checkedRotation = -1;
  none.store(e, nullptr);
  EXPECT_EQ(e.rotation, 450);
  ElementControls turned;
  turned.checkedRotation = 3;
  turned.store(e, nullptr);
  EXPECT_EQ(e.rotation, 2700);
  EXPECT_EQ(e.logFont.escapement, 2700);
}

TEST(FixedTextDialog, NewTextStartsFromTheDialogFontAndEditKeepsTheElementsFont) {
  CText fresh;
  fresh.kind = kKindText;
  FixedTextDialog d;
  d.open(fresh, DialogUse::Create);
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.font.faceName, gbk("宋体"));
  EXPECT_EQ(d.font.height, -35);
  EXPECT_EQ(d.controls.checkedRotation, 0);
  d.text = "A\r\nB";
  d.store(fresh);
  EXPECT_EQ(fresh.text, "A\r\nB");  // the flows add the space
  EXPECT_EQ(fresh.logFont.height, -35);

  CText e;
  e.kind = kKindText;
  e.text = gbk("批号  ");
  e.logFont.faceName = "Arial";
  e.logFont.height = -20;
  e.rotation = 900;
  d.open(e, DialogUse::Edit);
  EXPECT_EQ(d.text, gbk("批号"));
  EXPECT_EQ(d.font.faceName, "Arial");
  EXPECT_EQ(d.font.height, -20);
  EXPECT_EQ(d.controls.checkedRotation, 1);
}

TEST(DateTimeDialog, OffsetGoesIntoTheChosenUnitOnly) {
  struct Case {
    bool checked;
    int unit;
    int32_t year, month, week, day;
  } cases[] = {
      {true, DateFields::Years, 2, 0, 0, 0},  {true, DateFields::Months, 0, 2, 0, 0},
      {true, DateFields::Weeks, 0, 0, 2, 0},  {true, DateFields::Days, 0, 0, 0, 2},
      {false, DateFields::Weeks, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CText e;
    e.kind = kKindDate;
    e.yearOffset = e.monthOffset = e.weekOffset = e.dayOffset = 9;
    DateTimeDialog d;
    d.open(e, DialogUse::Create);
    d.date.expiry = c.checked;
    d.date.amount = 2;
    d.date.unit = c.unit;
    d.store(e);
    EXPECT_EQ(e.yearOffset, c.year) << c.unit;
    EXPECT_EQ(e.monthOffset, c.month) << c.unit;
    EXPECT_EQ(e.weekOffset, c.week) << c.unit;
    EXPECT_EQ(e.dayOffset, c.day) << c.unit;
  }
}

TEST(DateTimeDialog, FormatSelectionAndEditing) {
  // A new element with nothing selected takes the first format; an element keeps its own.
  CText fresh;
  DateTimeDialog d;
  d.open(fresh, DialogUse::Create);
  EXPECT_EQ(d.date.selection, -1);
  EXPECT_FALSE(d.date.expiry);
  EXPECT_EQ(d.date.unit, DateFields::Years);
  d.store(fresh);
  EXPECT_EQ(fresh.dateFormat, 0);
  CText e;
  e.dateFormat = 12;
  d.date.selection = -1;
  d.store(e);
  EXPECT_EQ(e.dateFormat, 12);
  d.date.selection = 5;
  d.store(e);
  EXPECT_EQ(e.dateFormat, 5);

  // Editing shows the last non-zero of years, months, weeks, days.
  e.yearOffset = 1;
  e.weekOffset = 3;
  d.open(e, DialogUse::Edit);
  EXPECT_EQ(d.date.selection, 5);
  EXPECT_TRUE(d.date.expiry);
  EXPECT_EQ(d.date.unit, DateFields::Weeks);
  EXPECT_EQ(d.date.amount, 3);
  // The spin has no bounds, short of the 32-bit range.
  d.date.amount = 0;
  d.date.spin(-1);
  EXPECT_EQ(d.date.amount, -1);
  d.date.amount = INT32_MAX;
  d.date.spin(1);
  EXPECT_EQ(d.date.amount, INT32_MAX);
}

TEST(CounterFields, DigitSpinPadsAndCuts) {
  CounterFields c;
  EXPECT_EQ(c.digits, 6);
  c.spinDigits(true);
  EXPECT_EQ(c.digits, 7);
  EXPECT_EQ(c.current, "0000001");
  EXPECT_EQ(c.minimum, "0000001");
  EXPECT_EQ(c.maximum, "0999999");
  c.spinDigits(false);
  EXPECT_EQ(c.digits, 6);
  EXPECT_EQ(c.maximum, "999999");

  CounterFields nine;
  nine.digits = 9;
  nine.spinDigits(true);
  EXPECT_EQ(nine.digits, 9);

  // At one digit the down arrow keeps one but still takes the first character off.
  CounterFields one;
  one.digits = 1;
  ASSERT_TRUE(one.typed(CounterFields::Field::Current, "7"));
  ASSERT_TRUE(one.typed(CounterFields::Field::Maximum, "9"));
  one.spinDigits(false);
  EXPECT_EQ(one.digits, 1);
  EXPECT_EQ(one.current, "0");
  EXPECT_EQ(one.maximum, "0");
}

// A number typed into a field with spin arrows: whole within the range, the start of one, or
// refused at the keystroke that can lead nowhere.
TEST(SpinFields, TypedNumbersWithinTheirRange) {
  const SpinRange digits = CounterFields::kDigitsRange, step = CounterFields::kStepRange,
                  amount = DateFields::kAmountRange;
  struct Case {
    const char* text;
    SpinRange range;
    TypedNumber want;
    int32_t value;
  } cases[] = {
      {"180", amount, TypedNumber::Whole, 180},       {"-30", amount, TypedNumber::Whole, -30},
      {"-", amount, TypedNumber::Partial, 0},         {"", digits, TypedNumber::Partial, 0},
      {"7", digits, TypedNumber::Whole, 7},           {"0", digits, TypedNumber::Partial, 0},
      {"12", digits, TypedNumber::Refused, 0},        {"-", digits, TypedNumber::Refused, 0},
      {"-1", step, TypedNumber::Refused, 0},          {"2147483647", step, TypedNumber::Whole, INT32_MAX},
      {"2147483648", amount, TypedNumber::Refused, 0}, {"1x", amount, TypedNumber::Refused, 0},
      {"0", {10, 20}, TypedNumber::Partial, 0},       {"1", {10, 20}, TypedNumber::Partial, 0},
      {"21", {10, 20}, TypedNumber::Refused, 0},      {"-1", {-20, -10}, TypedNumber::Partial, 0},
      {"-21", {-20, -10}, TypedNumber::Refused, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(checkTyped(c.text, c.range, &v), c.want) << '"' << c.text << '"';
    if (c.want == TypedNumber::Whole) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // A digit count typed is what as many arrow presses give; one outside 1..9 changes nothing.
  CounterFields typed, spun;
  typed.setDigits(8);
  spun.spinDigits(true);
  spun.spinDigits(true);
  EXPECT_EQ(typed.values().digits, 8);
  EXPECT_EQ(typed.current, spun.current);
  EXPECT_EQ(typed.maximum, spun.maximum);
  typed.setDigits(2);
  for (int i = 0; i < 6; ++i) spun.spinDigits(false);
  EXPECT_EQ(typed.current, spun.current);
  EXPECT_EQ(typed.maximum, spun.maximum);
  typed.setDigits(12);
  EXPECT_EQ(typed.digits, 2);
}

TEST(CounterFields, TypingAndSpins) {
  CounterFields c;
  EXPECT_TRUE(c.typed(CounterFields::Field::Current, "1234567"));
  EXPECT_EQ(c.current, "123456");
  EXPECT_FALSE(c.typed(CounterFields::Field::Minimum, "12a"));
  EXPECT_FALSE(c.typed(CounterFields::Field::Minimum, "-1"));
  EXPECT_EQ(c.minimum, "000001");
  EXPECT_TRUE(c.typed(CounterFields::Field::Maximum, ""));
  EXPECT_EQ(c.values().max, 0);

  // Step never below 1, repeat never below 0.
  c.spinStep(false);
  EXPECT_EQ(c.step, 1);
  c.spinStep(true);
  EXPECT_EQ(c.step, 2);
  c.spinRepeat(false);
  EXPECT_EQ(c.repeat, 0);
  c.spinRepeat(true);
  EXPECT_EQ(c.repeat, 1);

  // A digit count a document gave outside 1 .. 9 still keeps typed values within nine digits.
  CounterFields wide;
  EXPECT_TRUE(wide.note().empty());
  wide.digits = 12;
  EXPECT_TRUE(wide.typed(CounterFields::Field::Current, "99999999999"));
  EXPECT_EQ(wide.current, "999999999");
  // Typed past the digit count: the field says why the rest was not taken.
  EXPECT_EQ(gbkToUtf8Lossy(wide.note()), "字元长度是9，只能输入9位数字。");
  EXPECT_TRUE(wide.typed(CounterFields::Field::Current, "12"));
  EXPECT_TRUE(wide.note().empty());
  EXPECT_EQ(CounterFields::parse("99999999999"), INT32_MAX);
  EXPECT_EQ(CounterFields::parse("-5"), -5);
}

std::vector<std::string> runTest(CounterFields& c) {
  c.startTest();
  int ticks = 0;
  while (c.testStep() && ++ticks < 1000) {
  }
  return c.testList();
}

TEST(CounterFields, TestListStopsAtTheBound) {
  CounterFields c;
  c.digits = 2;
  c.current = "1";
  c.maximum = "3";
  c.repeat = 1;
  c.suffix = "-";
  // Each value once and then its extra repetitions, marked as such.
  const std::string again = gbk("（重复1）");
  EXPECT_EQ(runTest(c), (std::vector<std::string>{"01-", "01-" + again, "02-", "02-" + again, "03-", "03-" + again}));
  EXPECT_FALSE(c.testing());

  // Counting down stops below the minimum and ignores wrapping; a second press starts afresh.
  c.down = true;
  c.loop = true;
  c.current = "3";
  c.minimum = "2";
  c.repeat = 0;
  c.suffix = "";
  EXPECT_EQ(runTest(c), (std::vector<std::string>{"03", "02"}));
  // A current value beyond the bound gives no line.
  c.current = "1";
  EXPECT_TRUE(runTest(c).empty());
}

TEST(CounterDialog, StoresTheCounterAndItsText) {
  CText e;
  e.kind = kKindCounter;
  e.counterRepeatCount = 4;
  CounterDialog d;
  d.open(e, DialogUse::Create);
  EXPECT_EQ(d.counter.current, "000001");
  EXPECT_EQ(d.counter.maximum, "999999");
  d.counter.suffix = "-A";
  d.counter.down = true;
  ASSERT_TRUE(d.counter.typed(CounterFields::Field::Current, "000042"));
  d.store(e);
  EXPECT_EQ(e.counterDigits, 6);
  EXPECT_EQ(e.counterValue, 42);
  EXPECT_EQ(e.counterMin, 1);
  EXPECT_EQ(e.counterMax, 999999);
  EXPECT_EQ(e.counterStep, 1);
  EXPECT_EQ(e.counterRepeat, 0);
  EXPECT_EQ(e.counterRepeatCount, 0);
  EXPECT_EQ(e.counterDown, 1);
  EXPECT_EQ(e.counterLoop, 0);
  EXPECT_EQ(e.text, "000042-A ");

  // Editing shows what was stored.
  e.counterMax = 5000;
  CounterDialog again;
  again.open(e, DialogUse::Edit);
  EXPECT_EQ(again.counter.current, "000042");
  EXPECT_EQ(again.counter.minimum, "000001");
  EXPECT_EQ(again.counter.maximum, "5000");
  EXPECT_EQ(again.counter.suffix, "-A");
  EXPECT_TRUE(again.counter.down);
}

// A counter part way through its repeats, confirmed as it opened, goes on repeating as it was:
// neither its value again once more nor one less.
TEST(CounterDialog, KeepsTheRepeatCountWhileTheValueAndTheRepeatsStay) {
  struct Case {
    const char* what;
    const char* current;  // typed into 当前值, or null
    int32_t repeat;       // 重复次数 set, or -1
    int32_t kept;
  };
  const Case cases[] = {
      {"unchanged", nullptr, -1, 1},
      {"another value", "000008", -1, 0},
      {"other repeats", nullptr, 3, 0},
  };
  for (const Case& c : cases) {
    CText e;
    e.kind = kKindCounter;
    e.counterDigits = 6;
    e.counterValue = 7;
    e.counterMin = 1;
    e.counterMax = 999999;
    e.counterStep = 1;
    e.counterRepeat = 2;
    e.counterRepeatCount = 1;
    CounterDialog d;
    d.open(e, DialogUse::Edit);
    if (c.current) ASSERT_TRUE(d.counter.typed(CounterFields::Field::Current, c.current)) << c.what;
    if (c.repeat >= 0) d.counter.setRepeat(c.repeat);
    d.store(e);
    EXPECT_EQ(e.counterRepeatCount, c.kept) << c.what;
  }
}

TEST(PictureDialog, ChoosingChecksTheFileAndPreviewsIt) {
  CText e;
  e.kind = kKindPicture;
  PictureDialog d;
  d.open(e, DialogUse::Create);
  EXPECT_EQ(d.chosenPath, "");
  EXPECT_FALSE(d.preview());

  struct Case {
    std::string path;
    Messages messages;
    bool preview;
  } cases[] = {
      {fixture("halves.bmp"), {}, true},
      {fixture("missing.bmp"), {{gbk("你选择的文件不存在"), gbk("提醒")}}, false},
      {fixture("not-a-picture.bmp"), {{gbk("导入背景图失败!"), gbk("提示")}}, false},
  };
  for (const Case& c : cases) {
    RecordingUi ui;
    d.chosen(c.path, ui);
    EXPECT_EQ(ui.messages, c.messages) << c.path;
    EXPECT_EQ(d.chosenPath, c.path);  // remembered either way
    EXPECT_EQ(d.preview().has_value(), c.preview) << c.path;
  }

  // The preview fills its area: the picture's black left half stays black, its white half white.
  RecordingUi ui;
  d.chosen(fixture("halves.bmp"), ui);
  const ColorBitmap& p = *d.preview();
  EXPECT_EQ(p.width(), 224);
  EXPECT_EQ(p.height(), 234);
  EXPECT_EQ(p.at(10, 100), kColorBlack);
  EXPECT_EQ(p.at(200, 100), kColorWhite);
  d.controls.checkedRotation = 1;
  d.store(e);
  EXPECT_EQ(e.filePath, fixture("halves.bmp"));
  EXPECT_EQ(e.rotation, 900);

  // Editing starts from the element's file; "清除" empties the choice, which OK then stores.
  PictureDialog edit;
  edit.open(e, DialogUse::Edit);
  EXPECT_EQ(edit.elementPath, e.filePath);
  EXPECT_EQ(edit.chosenPath, e.filePath);
  EXPECT_TRUE(edit.preview());
  edit.clear();
  EXPECT_FALSE(edit.preview());
  edit.store(e);
  EXPECT_EQ(e.filePath, "");
}

TEST(MeasureDialog, APortOfAHeadIsRefusedNamingTheHead) {
  MeasureDialog d;
  d.open(CText(), DialogUse::Create);
  d.headPorts = {1, 3};
  RecordingUi ui;
  d.port = 2;  // port 3
  EXPECT_FALSE(d.ok(ui));
  EXPECT_EQ(ui.messages, (Messages{{gbk("串口3已由第2台机器使用，请为测量仪器选择另一个串口。"), gbk("提醒")}}));
  ui.messages.clear();
  d.port = 1;  // port 2: no head's
  EXPECT_TRUE(d.ok(ui));
  d.port = -1;  // nothing chosen: the element keeps its port
  EXPECT_TRUE(d.ok(ui));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(MeasureDialog, DefaultsSpinAndStore) {
  CText e;
  e.kind = kKindMeasure;
  MeasureDialog d;
  d.open(e, DialogUse::Create);
  EXPECT_EQ(d.port, 0);
  EXPECT_EQ(d.digits, 6);
  EXPECT_EQ(d.unit, gbk("米"));
  for (int i = 0; i < 5; ++i) d.spinDigits(true);
  EXPECT_EQ(d.digits, 8);
  d.digits = 1;
  d.spinDigits(false);
  EXPECT_EQ(d.digits, 1);
  d.digits = 4;
  d.port = 2;
  d.store(e);
  EXPECT_EQ(e.measurePort, 3);
  EXPECT_EQ(e.frameWidth, 4);
  EXPECT_EQ(e.measureUnit, gbk("米 "));
  EXPECT_EQ(e.measureText, "    ");
  EXPECT_EQ(e.text, "    ");

  // Editing shows the unit without its space, and storing again adds exactly one.
  MeasureDialog again;
  again.open(e, DialogUse::Edit);
  EXPECT_EQ(again.port, 2);
  EXPECT_EQ(again.digits, 4);
  again.store(e);
  EXPECT_EQ(e.measureUnit, gbk("米 "));
  // A port the list does not have leaves the element's port as it is.
  e.measurePort = 15;
  again.open(e, DialogUse::Edit);
  EXPECT_EQ(again.port, -1);
  again.store(e);
  EXPECT_EQ(e.measurePort, 15);
}

}  // namespace
}  // namespace mq
