#pragma once
// The date controls of the date/time dialog and of a barcode's date segment: the format list,
// "有效日期", the offset amount with its spin and the unit list ("年", "月", "周", "日").
#include <cstdint>
#include <string>

#include "editor/dialogs/Numbers.h"
#include "render/Date.h"

namespace mq {

struct DateFields {
  enum Unit { Years = 0, Months = 1, Weeks = 2, Days = 3 };

  int selection = -1;  // index in the format list, -1 with nothing selected
  bool expiry = false; // "有效日期"
  int32_t amount = 0;
  int unit = Years;

  // Filled from stored parameters: the format selected, "有效日期" checked when an offset is not
  // zero, and the amount and unit of the last non-zero one of years, months, weeks, days.
  void load(const DateParams& p);

  // The spin beside the amount: one up or down, without bounds (short of the 32-bit range).
  void spin(int steps);
  // The amount as typed: any 32-bit number.
  static constexpr SpinRange kAmountRange{};

  // The format: the selection, or `previous` when nothing is selected.
  int32_t format(int32_t previous) const;
  // The amount in the offset of the chosen unit and 0 in the other three; all 0 unchecked.
  DateParams params(int32_t previousFormat) const;
};

// The units' list texts (GBK).
std::string dateUnitText(int unit);
inline constexpr int kDateUnitCount = 4;

}  // namespace mq
