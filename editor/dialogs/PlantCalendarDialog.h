#pragma once
// "日期与班次设置" without its window: the plant's production day rollover, its shifts and how a
// month of offset counts, as the controls hold them, with OK's checks and its write to
// "ComConfig.ini".
#include <array>
#include <string>

#include "platform/Clock.h"

namespace mq {

class ComConfig;
class Ui;

class PlantCalendarDialog {
 public:
  struct ShiftRow {
    std::string code;   // GBK, as printed
    std::string start;  // "HH:MM"
  };

  // The controls show `c`: its shifts in the first rows, the other rows empty.
  explicit PlantCalendarDialog(const PlantCalendar& c);

  // --- the controls ---
  std::string dayStart;  // "换日时间", "HH:MM"
  std::array<ShiftRow, PlantCalendar::kMaxShifts> rows;
  bool calendarMonths = false;  // "按日历月计算月偏移"

  // The calendar the controls stand for, or the reason they do not make one (GBK): a time that is
  // not HH:MM, a row with a code and no start or a start and no code, a code that cannot be
  // printed, two shifts that start together. Rows with neither code nor start are not shifts.
  struct Reading {
    PlantCalendar calendar;
    std::string problem;
  };
  Reading read() const;

  // What the date codes read at `now` under the controls' calendar (GBK), for the line under the
  // table: "生产日期 261224，班次 C"; the problem instead when there is one.
  std::string preview(const LocalDateTime& now) const;

  // OK: a fault is shown ("提醒") and the dialog stays open (false); otherwise the calendar is
  // written to `config` (a failed write is shown and the dialog stays open) and result() holds it.
  bool ok(const ComConfig& config, Ui& ui);
  const PlantCalendar& result() const { return result_; }

 private:
  PlantCalendar result_;
};

}  // namespace mq
