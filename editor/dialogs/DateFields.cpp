#include "editor/dialogs/DateFields.h"

#include <algorithm>
#include <limits>

#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

void DateFields::load(const DateParams& p) {
  selection = p.format >= 0 && p.format < kDateFormatCount ? p.format : -1;
  expiry = p.yearOffset != 0 || p.monthOffset != 0 || p.weekOffset != 0 || p.dayOffset != 0;
  amount = 0;
  unit = Years;
  const int32_t byUnit[4] = {p.yearOffset, p.monthOffset, p.weekOffset, p.dayOffset};
  for (int u = 0; u < 4; ++u) {
    if (byUnit[u] != 0) {
      amount = byUnit[u];
      unit = u;
    }
  }
}

void DateFields::spin(int steps) {
  const int64_t v = int64_t{amount} + steps;
  amount = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t DateFields::format(int32_t previous) const { return selection >= 0 ? selection : previous; }

DateParams DateFields::params(int32_t previousFormat) const {
  DateParams p;
  p.format = format(previousFormat);
  if (!expiry) return p;
  switch (unit) {
    case Years: p.yearOffset = amount; break;
    case Months: p.monthOffset = amount; break;
    case Weeks: p.weekOffset = amount; break;
    case Days: p.dayOffset = amount; break;
    default: break;
  }
  return p;
}

std::string dateUnitText(int unit) {
  static const char* const units[kDateUnitCount] = {uiNoop("DateFields", "年"), uiNoop("DateFields", "月"),
                                                    uiNoop("DateFields", "周"), uiNoop("DateFields", "日")};
  return unit >= 0 && unit < kDateUnitCount ? uiGbk("DateFields", units[unit]) : std::string();
}

}  // namespace mq
