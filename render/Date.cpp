#include "render/Date.h"

#include <algorithm>
#include <array>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "render/Text.h"

namespace mq {
namespace {

std::string digits(int64_t v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", width, static_cast<long long>(v));
  return b;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int32_t daysInMonth(int64_t year, int32_t month) {
  static constexpr int32_t len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : len[month - 1];
}

// The day `months` calendar months after `days`, held to the last day of the month it lands in.
int64_t addCalendarMonths(int64_t days, int64_t months) {
  int64_t y;
  int32_t m, d;
  civilFromDays(days, y, m, d);
  const int64_t total = y * 12 + (m - 1) + months;
  const int64_t ny = floorDiv(total, 12);
  const auto nm = static_cast<int32_t>(total - ny * 12 + 1);
  return daysFromCivil(ny, nm, std::min(d, daysInMonth(ny, nm)));
}

// The shift whose start is the latest at or before `minute`; before the first start of the day the
// last shift of the day before still runs.
const ShiftStart* shiftAt(const std::vector<ShiftStart>& shifts, int32_t minute) {
  const ShiftStart* best = nullptr;
  const ShiftStart* latest = nullptr;
  for (const auto& s : shifts) {
    if (s.minute <= minute && (!best || s.minute > best->minute)) best = &s;
    if (!latest || s.minute > latest->minute) latest = &s;
  }
  return best ? best : latest;
}

// The shifted production day as a day count, by the plant's calendar.
int64_t productionDay(const DateParams& p, const LocalDateTime& t, const PlantCalendar& cal) {
  int64_t day = daysFromCivil(t.year, t.month, t.day);
  if (t.hour * 60 + t.minute < cal.dayStartMinute) --day;
  // Whole days in 64 bits: a negative shift goes back, a long one never wraps.
  if (cal.calendarMonths) return addCalendarMonths(day, p.monthOffset) + p.dayOffset + int64_t{7} * p.weekOffset;
  return day + int64_t{30} * p.monthOffset + p.dayOffset + int64_t{7} * p.weekOffset;
}

}  // namespace

std::string formatDate(const DateParams& p, const Clock& clock, const std::array<std::string, 12>& monthNames) {
  const LocalDateTime t = clock.localNow();
  const PlantCalendar& cal = clock.calendar();
  int64_t days = productionDay(p, t, cal);
  const bool industrial = p.format >= kFirstIndustrialDateFormat;
  if (industrial) days = addCalendarMonths(days, int64_t{12} * p.yearOffset);
  int64_t year;
  int32_t month, day;
  civilFromDays(days, year, month, day);

  const std::string Y = std::to_string(industrial ? year : year + p.yearOffset);
  const std::string YY = Y.size() > 2 ? Y.substr(Y.size() - 2) : Y;
  const std::string MM = digits(month, 2), DD = digits(day, 2), hh = digits(t.hour, 2), mm = digits(t.minute, 2),
                    ss = digits(t.second, 2);
  const std::string& N = monthNames[static_cast<size_t>(month - 1)];
  static const std::string nian = gbk("年"), yue = gbk("月"), ri = gbk("日");

  if (industrial) {
    const int64_t dayOfYear = days - daysFromCivil(year, 1, 1) + 1;
    const int64_t weekday = days - floorDiv(days + 3, 7) * 7 + 4;  // 1 Monday .. 7 Sunday (1970-01-01 a Thursday)
    int64_t isoYear;
    int32_t tm, td;
    const int64_t thursday = days - weekday + 4;  // the week belongs to the year of its Thursday
    civilFromDays(thursday, isoYear, tm, td);
    const int64_t week = (thursday - daysFromCivil(isoYear, 1, 1)) / 7 + 1;
    const std::string isoY = std::to_string(isoYear);
    static const char* const abbr[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    switch (p.format) {
      case 24: return YY + MM + DD;
      case 25: return Y + MM + DD;
      case 26: return digits(dayOfYear, 3);
      case 27: return Y.substr(Y.size() - 1) + digits(dayOfYear, 3);
      case 28: return YY + digits(dayOfYear, 3);
      case 29: return digits(week, 2);
      case 30: return (isoY.size() > 2 ? isoY.substr(isoY.size() - 2) : isoY) + digits(week, 2);
      case 31: return std::to_string(weekday);
      case 32: {
        const ShiftStart* s = shiftAt(cal.shifts, t.hour * 60 + t.minute);
        return s ? s->code : std::string();
      }
      case 33: return DD + abbr[month - 1] + Y;
      default: return {};
    }
  }

  switch (p.format) {
    case 0: return Y + "/" + MM + "/" + DD;
    case 1: return Y + "." + MM + "." + DD;
    case 2: return Y + "-" + MM + "-" + DD;
    case 3: return MM + "/" + DD + "/" + Y;
    case 4: return hh + ":" + mm + ":" + ss;
    case 5: return Y + nian + N + yue + DD + ri;
    case 6: return MM + "." + DD + "." + Y;
    case 7: return MM + "-" + DD + "-" + Y;
    case 8: return YY + "/" + MM + "/" + DD;
    case 9: return YY + "." + MM + "." + DD;
    case 10: return YY + "-" + MM + "-" + DD;
    case 11: return MM + "/" + DD + "/" + YY;
    case 12: return YY + nian + N + yue + DD + ri;
    case 13: return MM + "." + DD + "." + YY;
    case 14: return MM + "-" + DD + "-" + YY;
    case 15: return Y;
    case 16: return YY;
    case 17: return MM;
    case 18: return N + yue;
    case 19: return DD;
    case 20: return hh + ":" + mm;
    case 21: return hh;
    case 22: return mm;
    case 23: return ss;
    default: return {};
  }
}

void refreshDate(CText& e, const Clock& clock, Ui& ui) {
  e.text = formatDate(e.dateParams(), clock, e.monthNames) + " ";
  redrawText(e, ui);
}

bool renewDate(CText& e, const Clock& clock, Ui& ui) {
  const std::string text = formatDate(e.dateParams(), clock, e.monthNames) + " ";
  if (e.text.str() == text) return false;
  e.text = text;
  redrawText(e, ui);
  return true;
}

void formatPartDate(CText& e, int i, const Clock& clock) {
  const auto k = static_cast<size_t>(i);
  e.partText[k] = formatDate(e.partDate(k), clock, e.monthNames);
}

const char* dateFormatLabel(int format) {
  static const char* const labels[kDateFormatCount] = {
      "Data    2009/10/01    YYYY/MM/DD", "Data    2009.10.01    YYYY.MM.DD", "Data    2009-10-01    YYYY-MM-DD",
      "Data    10/01/2009    MM/DD/YYYY", "Time    00:00:00      HH:MM:SS",   "Data    2009 May 01   YYYY MMM DD",
      "Data    10.01.2009    MM.DD.YYYY", "Data    10-01-2009    MM-DD-YYYY", "Data    09/10/01      YY/MM/DD",
      "Data    09.10.01      YY.MM.DD",   "Data    09-10-01      YY-MM-DD",   "Data    10/01/09      MM/DD/YY",
      "Data    09 May 01     YY MMM DD",  "Data    10.01.09      MM.DD.YY",   "Data    10-01-09      MM-DD-YY",
      "Data    2009          YYYY",       "Data    09            YY",         "Data    10            MM",
      "Data    May           MMM",        "Data    01            DD",         "Data    12:15         hh:mm",
      "Data    12            hh",         "Data    15            mm",         "Data    01            sec",
      // The industrial codes, shown for the same 1 October 2009 (a Thursday).
      "Data    091001        YYMMDD (GS1)", "Data    20091001      YYYYMMDD",  "Julian  274           DDD",
      "Julian  9274          YDDD",       "Julian  09274         YYDDD",      "Week    40            WW (ISO)",
      "Week    0940          YYWW (ISO)", "Week    4             D (ISO weekday)", "Shift   A             shift code",
      "Data    01OCT2009     DDMMMYYYY"};
  return format >= 0 && format < kDateFormatCount ? labels[format] : "";
}

}  // namespace mq
