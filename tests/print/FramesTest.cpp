#include <gtest/gtest.h>

#include <string>

#include "print/Frames.h"
#include "print/PrintData.h"

namespace mq {
namespace {

std::string hex(const uint8_t* b, std::size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

std::string params(const PrintOptions& o, const HeadSettings& heads = {}, int machine = 0,
                   int32_t columns = 491) {
  CommandBuffer b;
  ParamFrame(b, o, heads, machine, columns);
  EXPECT_EQ(b.length, 15u);
  return hex(b.bytes.data(), b.length);
}

TEST(Frames, SmallFramesAreTheirBytes) {
  CommandBuffer b;
  HelloFrame(b);
  EXPECT_EQ(b.view(), "$H!");
  StopFrame(b);
  EXPECT_EQ(b.view(), "$S0!");
  PrintOptions o;
  StartFrame(b, o);
  EXPECT_EQ(b.view(), "$S1!");
  o.autoUpdate = 1;
  StartFrame(b, o);
  EXPECT_EQ(b.view(), "$S4!");
}

TEST(Frames, ParamFrameOfANewDocument) {
  // Speed 100 without acceleration: t = 1250 = E2 04 (the high byte divides by 255). Idle cleaning
  // 100 mm = 800 = 20 03, spit 1, delay 20 mm = 160 = A0 00, 491 columns = EB 01, mode 1.
  EXPECT_EQ(params(PrintOptions{}), "24 55 E2 04 00 00 20 03 01 A0 00 EB 01 01 21");
}

TEST(Frames, ParamFrameFields) {
  struct Case {
    const char* what;
    PrintOptions o;
    int machine;
    int32_t columns;
    int at;  // first byte of the pair looked at
    const char* want;
  };
  auto with = [](auto f) {
    PrintOptions o;
    f(o);
    return o;
  };
  const Case cases[] = {
      {"columns 600", {}, 0, 600, 11, "58 02"},
      {"columns 510", {}, 0, 510, 11, "FE 02"},
      {"idle 75 mm = 600", with([](auto& o) { o.idleCleanMm = 75; }), 0, 491, 6, "58 02"},
      {"encoder: no period", with([](auto& o) { o.encoder = 1, o.speed = 0; }), 0, 491, 2, "00 00"},
      {"accel 999 = factor 10: 125", with([](auto& o) { o.accelPercent = 999; }), 0, 491, 2, "7D 00"},
      {"accel 100 = factor 2: 625", with([](auto& o) { o.accelPercent = 100; }), 0, 491, 2, "71 02"},
      {"continuous off sends 0", with([](auto& o) { o.continuousMm = 50; }), 0, 491, 4, "00 00"},
      {"continuous 50 mm = 400", with([](auto& o) { o.continuousMm = 50, o.continuousOn = 1; }), 0, 491, 4, "90 01"},
      {"idle 20000 mm = 160000 wraps", with([](auto& o) { o.idleCleanMm = 20000; }), 0, 491, 6, "00 73"},
      {"delay -1 mm = -8", with([](auto& o) { o.delayMm = -1; }), 0, 491, 9, "F8 00"},
      {"delay -100 mm = -800", with([](auto& o) { o.delayMm = -100; }), 0, 491, 9, "E0 FD"},
      {"huge delay wraps in 32 bits", with([](auto& o) { o.delayMm = INT32_MAX; }), 0, 491, 9, "F8 00"},
      {"spit 300: low 8 bits", with([](auto& o) { o.spitCount = 300; }), 0, 491, 8, "2C"},
      {"huge speed: period 0", with([](auto& o) { o.speed = INT32_MAX; }), 0, 491, 2, "00 00"},
      {"auto update: mode 4", with([](auto& o) { o.autoUpdate = 1; }), 0, 491, 13, "04"},
  };
  for (const Case& c : cases) {
    const std::string all = params(c.o, {}, c.machine, c.columns);
    const std::size_t len = std::string(c.want).size();
    EXPECT_EQ(all.substr(static_cast<std::size_t>(c.at) * 3, len), c.want) << c.what << ": " << all;
  }
}

TEST(Frames, ParamFrameTakesTheMachinesOwnOffset) {
  HeadSettings heads{};
  heads[1].offsetMm = 5;
  heads[2].offsetMm = 10000;
  EXPECT_EQ(params({}, heads, 0).substr(27, 5), "A0 00");
  EXPECT_EQ(params({}, heads, 1).substr(27, 5), "C8 00");  // (20 + 5) x 8 = 200
  EXPECT_EQ(params({}, heads, 2).substr(27, 5), "20 3A");  // 80160: 0x13920; 80160 / 255 = 314 = 0x13A
}

TEST(Frames, DataFrameOfTwoHeads) {
  DotBuffer dots;
  PrintGeometry g;
  g.heads = 2;
  g.columns = 491;
  for (int32_t r = 0; r < 256; ++r)
    for (int32_t c = 0; c < 491; ++c) dots.set(r, c, 1);  // both bands black
  PrintOptions o;
  o.headCount = 2;
  auto frame = DataFrame(dots, o, {}, g, 0);
  ASSERT_EQ(frame.size(), 15715u);
  EXPECT_EQ(frame[0], '$');
  EXPECT_EQ(frame[1], 'N');
  EXPECT_EQ(frame.back(), '!');
  for (std::size_t i = 2; i < 7858; ++i) ASSERT_EQ(frame[i], 0xFF) << i;
  for (std::size_t i = 7858; i < 15714; ++i) ASSERT_EQ(frame[i], 0) << i;
}

TEST(Frames, ReverseHeadOrderSendsTheOtherBandWithItsFlags) {
  DotBuffer dots;
  PrintGeometry g;
  g.heads = 2;
  g.columns = 4;
  for (int32_t r = 0; r < 256; ++r)
    for (int32_t c = 0; c < 8; ++c) dots.set(r, c, 0);
  dots.set(128, 0, 1);  // band 2, row 0, column 0
  PrintOptions o;
  o.headCount = 2;
  o.reverseHeadOrder = 1;
  HeadSettings heads{};
  heads[1].mirror = 1;  // head 2's flags
  auto frame = DataFrame(dots, o, heads, g, 0);
  ASSERT_EQ(frame.size(), 16u * 4 * 2 + 3);
  // Mirrored: column 0 is the last of the four groups; row 0 is bit 7 of byte 8.
  for (std::size_t i = 2; i + 1 < frame.size(); ++i) EXPECT_EQ(frame[i], i == 2 + 16 * 3 + 8 ? 0x80 : 0) << i;
  auto second = DataFrame(dots, o, heads, g, 1);  // machine 1 prints band 1, which is blank
  for (std::size_t i = 2; i + 1 < second.size(); ++i) EXPECT_EQ(second[i], 0) << i;
}

TEST(Frames, ReplyLetterByState) {
  struct Case {
    MachineState state;
    const char* reply;
    ReplyMeaning want;
  } cases[] = {
      {MachineState::Hello, "H", ReplyMeaning::Hello},
      {MachineState::Hello, "U", ReplyMeaning::Nothing},
      {MachineState::Hello, "\x01zzH!!", ReplyMeaning::Hello},
      {MachineState::Params, "U", ReplyMeaning::ParamsAccepted},
      {MachineState::Params, "H", ReplyMeaning::Nothing},
      {MachineState::Starting, "", ReplyMeaning::StartAcknowledged},
      {MachineState::Starting, "Q", ReplyMeaning::StartAcknowledged},
      {MachineState::Printing, "NX", ReplyMeaning::PrintMade},
      {MachineState::Printing, "ZN", ReplyMeaning::NextData},
      {MachineState::Printing, "Z", ReplyMeaning::Resend},
      {MachineState::Printing, "S", ReplyMeaning::Nothing},
      {MachineState::Stopping, "XS", ReplyMeaning::Stopped},
      {MachineState::Stopping, "N", ReplyMeaning::Nothing},
      {MachineState::Idle, "HUXNZS", ReplyMeaning::Nothing},
  };
  for (const Case& c : cases) EXPECT_EQ(scanReply(c.state, c.reply), c.want) << c.reply;
  // A zero byte does not hide the letter after it.
  EXPECT_EQ(scanReply(MachineState::Printing, std::string_view("\0X", 2)), ReplyMeaning::PrintMade);
}

}  // namespace
}  // namespace mq
