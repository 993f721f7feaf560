#include "render/Date.h"

#include <array>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "render/Text.h"

namespace mq {
namespace {

std::string two(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

std::string formatDate(const DateParams& p, const Clock& clock, const std::array<std::string, 12>& monthNames) {
  LocalDateTime t = clock.localNow();
  // Whole days in 64 bits: a negative shift goes back, a long one never wraps.
  const int64_t shift = int64_t{30} * p.monthOffset + p.dayOffset + int64_t{7} * p.weekOffset;
  int64_t year;
  int32_t month, day;
  civilFromDays(daysFromCivil(t.year, t.month, t.day) + shift, year, month, day);

  const std::string Y = std::to_string(year + p.yearOffset);
  const std::string YY = Y.size() > 2 ? Y.substr(Y.size() - 2) : Y;
  const std::string MM = two(month), DD = two(day), hh = two(t.hour), mm = two(t.minute), ss = two(t.second);
  const std::string& N = monthNames[static_cast<size_t>(month - 1)];
  static const std::string nian = gbk("年"), yue = gbk("月"), ri = gbk("日");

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
  DateParams p{e.dateFormat, e.yearOffset, e.monthOffset, e.dayOffset, e.weekOffset};
  e.text = formatDate(p, clock, e.monthNames) + " ";
  redrawText(e, ui);
}

void formatPartDate(CText& e, int i, const Clock& clock) {
  const auto k = static_cast<size_t>(i);
  DateParams p{e.partDateFormat[k], e.partYearOffset[k], e.partMonthOffset[k], e.partDayOffset[k], e.partWeekOffset[k]};
  e.partText[k] = formatDate(p, clock, e.monthNames);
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
      "Data    12            hh",         "Data    15            mm",         "Data    01            sec"};
  return format >= 0 && format < kDateFormatCount ? labels[format] : "";
}

}  // namespace mq
