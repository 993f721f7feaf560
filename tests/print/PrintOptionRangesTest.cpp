#include <gtest/gtest.h>

#include <functional>

#include "platform/Gbk.h"
#include "print/Frames.h"
#include "print/PrintOptionRanges.h"

namespace mq {
namespace {

// What a machine reads from a byte pair: v = 255 q + r, lo = (r - q) mod 256, hi = q mod 256.
std::optional<int32_t> readPair(uint8_t lo, uint8_t hi) {
  const int32_t r = (lo + hi) % 256;
  if (r == 255) return std::nullopt;
  return 255 * hi + r;
}

struct Options {
  PrintOptions o;
  HeadSettings heads{};
};

// Each field at both ends of its range reaches the machine as it was set; one step outside is
// refused with the message that names it.
TEST(PrintOptionRanges, EveryEndReachesTheMachineAndOneStepPastIsNamed) {
  struct Case {
    PrintOptionField field;
    std::function<void(Options&, int32_t)> set;
    int byte;                                   // low byte of the pair in the parameter frame; -1: none
    std::function<int32_t(int32_t)> sent;       // what the pair must carry for the value
    const char* message;
  };
  const Case cases[] = {
      {PrintOptionField::Delay, [](Options& s, int32_t v) { s.o.delayMm = v; }, 9, [](int32_t v) { return v * 8; },
       "喷印延迟：0 到 2000 毫米"},
      {PrintOptionField::HeadOffset,
       [](Options& s, int32_t v) {
         s.o.delayMm = 2000;
         s.heads[0].offsetMm = v;
       },
       9, [](int32_t v) { return (2000 + v) * 8; }, "喷印偏移：0 到 6159 毫米"},
      {PrintOptionField::IdleClean, [](Options& s, int32_t v) { s.o.idleCleanMm = v; }, 6,
       [](int32_t v) { return v * 8; }, "待机清喷头：0 到 8159 毫米"},
      {PrintOptionField::Continuous,
       [](Options& s, int32_t v) {
         s.o.continuousOn = 1;
         s.o.continuousMm = v;
       },
       4, [](int32_t v) { return v * 8; }, "连续喷印：0 到 8159 毫米"},
      {PrintOptionField::Speed, [](Options& s, int32_t v) { s.o.speed = v; }, 2,
       [](int32_t v) { return 1000000 / (8 * v); }, "喷印速度：2 到 1000 毫米/秒"},
      {PrintOptionField::SpitCount, [](Options& s, int32_t v) { s.o.spitCount = v; }, -1, nullptr,
       "吐墨次数：0 到 50 次"},
      {PrintOptionField::Accel, [](Options& s, int32_t v) { s.o.accelPercent = v; }, -1, nullptr,
       "加速喷印率：0 到 999 %"},
      {PrintOptionField::EditWidth, [](Options& s, int32_t v) { s.o.editWidthMm = v; }, -1, nullptr,
       "编辑区宽度：1 到 1040 毫米"},
  };
  for (const Case& c : cases) {
    const PrintOptionRange& r = printOptionRange(c.field);
    SCOPED_TRACE(r.caption);
    EXPECT_EQ(rangeMessage(r), gbk(c.message));
    for (int32_t v : {r.min, r.max}) {
      Options s;
      c.set(s, v);
      EXPECT_EQ(checkPrintOptions(s.o, s.heads), std::nullopt) << v;
      if (c.byte < 0) continue;
      CommandBuffer b;
      ParamFrame(b, s.o, s.heads, 0, 491);
      EXPECT_EQ(readPair(b.bytes[c.byte], b.bytes[c.byte + 1]), c.sent(v)) << v;
    }
    for (int32_t v : {r.min - 1, r.max + 1}) {
      Options s;
      c.set(s, v);
      EXPECT_EQ(checkPrintOptions(s.o, s.heads), gbk(c.message)) << v;
    }
  }
}

// The values that went out wrapped before: each is caught, by its own field.
TEST(PrintOptionRanges, ValuesTheFrameCannotCarryAreNamed) {
  Options s;
  s.o.headCount = 2;
  s.heads[1].offsetMm = -5;
  EXPECT_EQ(checkPrintOptions(s.o, s.heads), gbk("喷印偏移：0 到 6159 毫米"));
  s.heads[1].offsetMm = 0;
  s.heads[2].offsetMm = -5;  // a head the label does not use
  EXPECT_EQ(checkPrintOptions(s.o, s.heads), std::nullopt);
  s.o.idleCleanMm = 20000;
  EXPECT_EQ(checkPrintOptions(s.o, s.heads), gbk("待机清喷头：0 到 8159 毫米"));
  s.o.idleCleanMm = 100;
  s.o.spitCount = -1;
  EXPECT_EQ(checkPrintOptions(s.o, s.heads), gbk("吐墨次数：0 到 50 次"));
  // The speed is not sent with an encoder: a job does not check it then.
  s.o.spitCount = 1;
  s.o.speed = 0;
  EXPECT_EQ(checkMachineOptions(s.o, s.heads), gbk("喷印速度不能为零或者不能小于零\n喷印速度：2 到 1000 毫米/秒"));
  s.o.encoder = 1;
  EXPECT_EQ(checkMachineOptions(s.o, s.heads), std::nullopt);
}

}  // namespace
}  // namespace mq
