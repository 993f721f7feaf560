#pragma once
// Local wall-clock time, injectable: the program reads the system clock, tests set the time. A clock
// also carries the plant's calendar, which says how its dates read that time.
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace mq {

struct LocalDateTime {
  int64_t year = 1970;
  int32_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// A shift of the plant: its code (GBK, as printed) and the minute of the day it starts.
struct ShiftStart {
  std::string code;
  int32_t minute = 0;
  bool operator==(const ShiftStart&) const = default;
};

// The plant's working calendar. The defaults are the calendar every label had before plants could
// set one: the day turns at midnight, no shifts, a month of offset is 30 days.
struct PlantCalendar {
  static constexpr int kMaxShifts = 8;
  int32_t dayStartMinute = 0;      // production day rollover: before it, dates read the day before
  std::vector<ShiftStart> shifts;  // at most kMaxShifts, any order, distinct start minutes
  bool calendarMonths = false;     // a month of offset moves by calendar months (clamped at month ends)
  bool operator==(const PlantCalendar&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime localNow() const = 0;

  const PlantCalendar& calendar() const { return calendar_; }
  void setCalendar(PlantCalendar c) { calendar_ = std::move(c); }

 private:
  PlantCalendar calendar_;
};

class SystemClock : public Clock {
 public:
  LocalDateTime localNow() const override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime localNow() const override { return t_; }
  void set(LocalDateTime t) { t_ = t; }

 private:
  LocalDateTime t_;
};

// "HH:MM" (00:00..23:59, one or two digits for the hour) as minutes of the day; nullopt otherwise.
std::optional<int32_t> parseTimeOfDay(std::string_view text);
// Minutes of the day as "HH:MM".
std::string timeOfDayText(int32_t minute);

// Days from 1970-01-01 of a proleptic Gregorian date, and back; exact over the whole int64 range
// that int32 offsets can reach.
int64_t daysFromCivil(int64_t year, int32_t month, int32_t day);
void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day);

}  // namespace mq
