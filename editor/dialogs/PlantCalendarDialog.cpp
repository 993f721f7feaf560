#include "editor/dialogs/PlantCalendarDialog.h"

#include "model/CText.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Date.h"
#include "platform/UiText.h"

namespace mq {
namespace {

std::string rowName(size_t i) { return withArgs(uiGbk("PlantCalendarDialog", "第%1个班次"), {std::to_string(i + 1)}); }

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
    r.problem = uiGbk("PlantCalendarDialog", "换日时间的格式不对，应为 HH:MM（00:00 到 23:59）");
    return r;
  }
  r.calendar.dayStartMinute = *start;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ShiftRow& row = rows[i];
    if (row.code.empty() && row.start.empty()) continue;
    if (row.code.empty()) {
      r.problem = withArgs(uiGbk("PlantCalendarDialog", "%1没有代码"), {rowName(i)});
      return r;
    }
    if (std::string p = shiftCodeProblem(row.code); !p.empty()) {
      r.problem = withArgs(uiGbk("PlantCalendarDialog", "%1：%2"), {rowName(i), p});
      return r;
    }
    const auto m = parseTimeOfDay(row.start);
    if (!m) {
      r.problem = withArgs(uiGbk("PlantCalendarDialog", "%1的开始时间格式不对，应为 HH:MM（00:00 到 23:59）"), {rowName(i)});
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
  return withArgs(uiGbk("PlantCalendarDialog", "生产日期 %1，班次 %2"),
                  {formatDate({kDateFormatYYMMDD}, clock, names.monthNames),
                   shift.empty() ? uiGbk("PlantCalendarDialog", "无") : shift});
}

bool PlantCalendarDialog::ok(const ComConfig& config, Ui& ui) {
  const Reading r = read();
  if (!r.problem.empty()) {
    ui.warning(r.problem, uiGbk("PlantCalendarDialog", "提醒"));
    return false;
  }
  std::string error;
  if (!config.writePlantCalendar(r.calendar, &error)) {
    ui.error(withArgs(uiGbk("PlantCalendarDialog", "不能保存设置：%1"), {utf8ToGbkLossy(error)}), uiGbk("PlantCalendarDialog", "提醒"));
    return false;
  }
  result_ = r.calendar;
  return true;
}

}  // namespace mq
