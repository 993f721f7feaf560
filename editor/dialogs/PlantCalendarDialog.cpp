#include "editor/dialogs/PlantCalendarDialog.h"

#include "model/CText.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Date.h"

namespace mq {
namespace {

std::string rowName(size_t i) { return gbk("第") + std::to_string(i + 1) + gbk("个班次"); }

}  // namespace

PlantCalendarDialog::PlantCalendarDialog(const PlantCalendar& c)
    : dayStart(timeOfDayText(c.dayStartMinute)), calendarMonths(c.calendarMonths), result_(c) {
  for (size_t i = 0; i < c.shifts.size() && i < rows.size(); ++i)
    rows[i] = {c.shifts[i].code, timeOfDayText(c.shifts[i].minute)};
}

PlantCalendarDialog::Reading PlantCalendarDialog::read() const {
  Reading r;
  r.calendar.calendarMonths = calendarMonths;
  const auto start = parseTimeOfDay(dayStart);
  if (!start) {
    r.problem = gbk("换日时间的格式不对，应为 HH:MM（00:00 到 23:59）");
    return r;
  }
  r.calendar.dayStartMinute = *start;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ShiftRow& row = rows[i];
    if (row.code.empty() && row.start.empty()) continue;
    if (row.code.empty()) {
      r.problem = rowName(i) + gbk("没有代码");
      return r;
    }
    if (std::string p = shiftCodeProblem(row.code); !p.empty()) {
      r.problem = rowName(i) + gbk("：") + p;
      return r;
    }
    const auto m = parseTimeOfDay(row.start);
    if (!m) {
      r.problem = rowName(i) + gbk("的开始时间格式不对，应为 HH:MM（00:00 到 23:59）");
      return r;
    }
    r.calendar.shifts.push_back({row.code, *m});
  }
  r.problem = plantCalendarProblem(r.calendar);
  return r;
}

std::string PlantCalendarDialog::preview(const LocalDateTime& now) const {
  const Reading r = read();
  if (!r.problem.empty()) return r.problem;
  FixedClock clock(now);
  clock.setCalendar(r.calendar);
  static const CText names;
  const std::string shift = formatDate({kDateFormatShift}, clock, names.monthNames);
  return gbk("生产日期 ") + formatDate({kDateFormatYYMMDD}, clock, names.monthNames) + gbk("，班次 ") +
         (shift.empty() ? gbk("无") : shift);
}

bool PlantCalendarDialog::ok(const ComConfig& config, Ui& ui) {
  const Reading r = read();
  if (!r.problem.empty()) {
    ui.warning(r.problem, gbk("提醒"));
    return false;
  }
  std::string error;
  if (!config.writePlantCalendar(r.calendar, &error)) {
    ui.error(gbk("不能保存设置：") + utf8ToGbkLossy(error), gbk("提醒"));
    return false;
  }
  result_ = r.calendar;
  return true;
}

}  // namespace mq
