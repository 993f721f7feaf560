#pragma once
// The range each number of the print options may hold: what its place in the parameter frame can
// carry and what the machine makes sense of, with the message that names the field.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/CMarquillDoc.h"

namespace mq {

// The numbers of the options and of a head's row that reach a machine.
enum class PrintOptionField { EditWidth, Delay, Speed, SpitCount, IdleClean, Continuous, Accel, HeadOffset };

// One field's allowed values, both ends included. Caption and unit are UTF-8 as written here; the
// messages below are GBK, as every text the program shows.
struct PrintOptionRange {
  PrintOptionField field;
  std::string_view caption;  // "喷印延迟"
  int32_t min;
  int32_t max;
  std::string_view unit;     // "毫米"
};

// Why the ends are where they are: a distance goes out in eighths of a millimetre as a byte pair
// (low byte, quotient by 255) that carries 0 .. 65279, so at most 8159 mm; the head's delay is
// delay + offset, so the offset gets what the delay's 2000 mm leave of it (6159). The column
// period 1000000 / (8 x speed x factor) µs must fit the same pair, so the speed is at least 2.
// The spits go in one byte and the machines take at most 50. The machines have no negative
// distances, counts or speeds.
std::span<const PrintOptionRange> printOptionRanges();
const PrintOptionRange& printOptionRange(PrintOptionField field);

// "喷印延迟：0 到 2000 毫米" (GBK).
std::string rangeMessage(const PrintOptionRange& range);
// The message of the field when the value lies outside its range, else nothing.
std::optional<std::string> checkOptionValue(PrintOptionField field, int32_t value);
// The first field of the options, then of the first `headCount` heads (all eight when the count is
// outside 1..8), whose value lies outside its range: its message (GBK); nothing when all fit. The
// edit width's tighter end with autoUpdate (520) is the print command's own limit and is not
// checked here.
std::optional<std::string> checkPrintOptions(const PrintOptions& options, const HeadSettings& heads);
// What a job checks before any machine hears of the options: a speed of 0 or less without an
// encoder ("喷印速度不能为零或者不能小于零" and the range), then checkPrintOptions; with an encoder
// the speed is not sent and not checked.
std::optional<std::string> checkMachineOptions(const PrintOptions& options, const HeadSettings& heads);

}  // namespace mq
