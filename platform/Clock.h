#pragma once
// Local wall-clock time, injectable: the program reads the system clock, tests set the time.
#include <cstdint>

namespace mq {

struct LocalDateTime {
  int64_t year = 1970;
  int32_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime localNow() const = 0;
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

// Days from 1970-01-01 of a proleptic Gregorian date, and back; exact over the whole int64 range
// that int32 offsets can reach.
int64_t daysFromCivil(int64_t year, int32_t month, int32_t day);
void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day);

}  // namespace mq
