#include <gtest/gtest.h>

#include <climits>

#include "model/CText.h"
#include "platform/Ui.h"
#include "render/Counter.h"
#include "render/Text.h"
#include "tests/render/FakeFont.h"

namespace mq {
namespace {

std::vector<int32_t> sequence(CounterState s, int prints) {
  std::vector<int32_t> out;
  for (int i = 0; i < prints; ++i) {
    advance(s);
    out.push_back(s.value);
  }
  return out;
}

TEST(Counter, Sequences) {
  struct Case {
    const char* name;
    CounterState s;  // value, step, min, max, repeat, repeatCount, loop, down
    std::vector<int32_t> want;
  } cases[] = {
      {"up by one, the first print shows the start", {1, 1, 1, 999999, 0, 0, 0, 0}, {1, 2, 3, 4}},
      {"repeat 1 prints each value twice", {1, 1, 1, 999999, 1, 0, 0, 0}, {1, 1, 2, 2, 3}},
      {"repeat 2 prints each value three times", {1, 1, 1, 999999, 2, 0, 0, 0}, {1, 1, 1, 2, 2, 2, 3}},
      {"wraps at the maximum", {1, 1, 1, 3, 0, 0, 1, 0}, {1, 2, 3, 1, 2}},
      {"runs on without wrapping", {1, 1, 1, 3, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
      {"counts down and wraps to the maximum", {1, 1, 1, 5, 0, 0, 1, 1}, {1, 5, 4, 3}},
      {"a step past the maximum becomes the minimum", {998, 5, 7, 1000, 0, 0, 1, 0}, {998, 7, 12}},
      {"down without wrapping goes below the minimum", {2, 3, 1, 9, 0, 0, 0, 1}, {2, -1, -4}},
      {"a repeat count left by earlier prints", {5, 1, 0, 99, 2, 2, 0, 0}, {5, 6, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(sequence(c.s, static_cast<int>(c.want.size())), c.want) << c.name;
}

TEST(Counter, StopsAtTheEndOfThe32BitRange) {
  CounterState up{INT_MAX - 1, 1, 0, INT_MAX, 0, 1, 0, 0};
  EXPECT_EQ(advance(up), CounterMove::Stepped);
  EXPECT_EQ(up.value, INT_MAX);
  EXPECT_EQ(advance(up), CounterMove::Exhausted);
  EXPECT_EQ(up.value, INT_MAX);
  CounterState down{INT_MIN + 2, 5, INT_MIN, 0, 0, 1, 0, 1};
  EXPECT_EQ(advance(down), CounterMove::Exhausted);
  EXPECT_EQ(down.value, INT_MIN);
  // With wrapping the limit comes first and nothing overflows.
  CounterState wrap{INT_MAX, INT_MAX, -3, INT_MAX, 0, 1, 1, 0};
  EXPECT_EQ(advance(wrap), CounterMove::Stepped);
  EXPECT_EQ(wrap.value, -3);
}

TEST(Counter, NumberText) {
  struct Case {
    int32_t value, digits;
    const char* want;
  } cases[] = {{1, 6, "000001"}, {999, 6, "000999"}, {1000000, 6, "1000000"}, {-42, 6, "-00042"},
               {42, 0, "42"},    {-7, 0, "-7"},      {INT_MIN, 3, "-2147483648"}, {5, 1, "5"}};
  for (const auto& c : cases) EXPECT_EQ(counterNumberText(c.value, c.digits), c.want) << c.value << "/" << c.digits;
  EXPECT_EQ(counterNumberText(3, 100000).size(), 16383u);  // bounded by what a text holds
}

TEST(Counter, ElementTextAndPart) {
  SilentUi ui;
  CText e;
  e.kind = kKindCounter;
  e.font = std::make_shared<test::FakeFont>(1, 7);
  e.counterValue = 999;
  e.counterDigits = 6;
  e.counterSuffix = "-A";
  e.counterStep = 1;
  e.counterMax = 9999999;
  e.text = counterElementText(e);
  EXPECT_EQ(e.text, "000999-A ");
  renderText(e, 0, 0, ui);
  const Rect before = e.rect;
  advanceCounter(e, ui);
  EXPECT_EQ(e.text, "000999-A ");
  e.counterValue = 999999;
  e.counterRepeatCount = 1;
  advanceCounter(e, ui);
  EXPECT_EQ(e.text, "1000000-A ");  // wider than the raster: cut at its edge, the size stays
  EXPECT_EQ(e.rect, before);
  EXPECT_EQ(e.raster.width(), before.width());

  e.partValue[2] = 41;
  e.partDigits[2] = 6;
  e.partStep[2] = 1;
  e.partMax[2] = 999999;
  e.partSuffix[2] = "#";
  formatPartCounter(e, 2);
  EXPECT_EQ(e.partText[2], "000041#");
  formatPartCounter(e, 2);
  EXPECT_EQ(e.partText[2], "000042#");
}

}  // namespace
}  // namespace mq
