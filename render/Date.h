#pragma once
// Date and time texts: 34 formats of the local time shifted by whole days, with a year offset, read
// by the plant's calendar (production day, shifts, calendar months) that the clock carries.
#include <cstdint>
#include <array>
#include <string>

#include "model/ElementParams.h"

namespace mq {

class CText;
class Clock;
class Ui;

// Formats 0..23 are the original ones; 24..33 are the industrial codes (GS1 YYMMDD, Julian days,
// ISO weeks and weekdays, the shift code, DDMMMYYYY).
inline constexpr int kDateFormatCount = 34;
inline constexpr int kFirstIndustrialDateFormat = 24;
inline constexpr int kDateFormatYYMMDD = 24;
inline constexpr int kDateFormatShift = 32;

// The formatted date (GBK), without a trailing space. The day is the plant's production day (the
// day before, ahead of its rollover time), shifted by 30 x months + days + 7 x weeks days on the
// real calendar (months as calendar months when the plant counts so; backwards for a negative
// total, never wrapping). The year offset moves the year number only in formats 0..23 (29 February
// 2012 + 1 year reads 2013/02/29, as stored labels expect); the industrial formats move the date by
// calendar years, clamped to the month's end, so they always name a day that exists. Times of day
// are the clock's own. An unknown format gives "".
std::string formatDate(const DateParams& p, const Clock& clock, const std::array<std::string, 12>& monthNames);

// The element's text := its formatted date and one space; then its raster is redrawn at its size.
void refreshDate(CText& e, const Clock& clock, Ui& ui);
// refreshDate when the formatted text differs from the element's; returns whether it did.
bool renewDate(CText& e, const Clock& clock, Ui& ui);
// Part i (0..2) of a caption: its text := the formatted date of the part's parameters.
void formatPartDate(CText& e, int i, const Clock& clock);

// The labels of the date dialog's format list, in format order (plain ASCII).
const char* dateFormatLabel(int format);

}  // namespace mq
