#pragma once
// Date and time texts: 24 formats of the local time shifted by whole days, with a year offset.
#include <cstdint>
#include <array>
#include <string>

namespace mq {

class CText;
class Clock;
class Ui;

inline constexpr int kDateFormatCount = 24;

struct DateParams {
  int32_t format = 0;
  int32_t yearOffset = 0, monthOffset = 0, dayOffset = 0, weekOffset = 0;
};

// The formatted date (GBK), without a trailing space. The time is shifted by
// 30 x months + days + 7 x weeks days on the real calendar (backwards for a negative total, never
// wrapping); the year offset moves the year number only. An unknown format gives "".
std::string formatDate(const DateParams& p, const Clock& clock, const std::array<std::string, 12>& monthNames);

// The element's text := its formatted date and one space; then its raster is redrawn at its size.
void refreshDate(CText& e, const Clock& clock, Ui& ui);
// Part i (0..2) of a caption: its text := the formatted date of the part's parameters.
void formatPartDate(CText& e, int i, const Clock& clock);

// The labels of the date dialog's format list, in format order (plain ASCII).
const char* dateFormatLabel(int format);

}  // namespace mq
