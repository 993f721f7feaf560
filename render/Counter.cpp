#include "render/Counter.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "model/CText.h"
#include "render/Text.h"

namespace mq {

CounterMove advance(CounterState& s) {
  CounterMove move = CounterMove::Repeated;
  if (s.repeatCount > s.repeat) {
    s.repeatCount = 0;
    move = CounterMove::Stepped;
    const int64_t next = s.down ? int64_t{s.value} - s.step : int64_t{s.value} + s.step;
    if (!s.down && next > s.max && s.loop) {
      s.value = s.min;
    } else if (s.down && next < s.min && s.loop) {
      s.value = s.max;
    } else if (next > std::numeric_limits<int32_t>::max() || next < std::numeric_limits<int32_t>::min()) {
      s.value = next > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
      move = CounterMove::Exhausted;
    } else {
      s.value = static_cast<int32_t>(next);
    }
  }
  // The count of prints of this value; it cannot overflow since it is reset above at repeat + 1.
  if (s.repeatCount < std::numeric_limits<int32_t>::max()) ++s.repeatCount;
  return move;
}

std::string counterNumberText(int32_t value, int32_t digits) {
  // The width is bounded by what a text can hold; the conversion is the one the format names.
  digits = std::clamp<int32_t>(digits, -16383, 16383);
  char format[32];
  std::snprintf(format, sizeof format, "%%0%dd", digits);
  int n = std::snprintf(nullptr, 0, format, value);
  if (n < 0) return std::to_string(value);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, value);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string counterElementText(const CText& e) {
  return counterNumberText(e.counterValue, e.counterDigits) + e.counterSuffix + " ";
}

CounterMove advanceCounter(CText& e, Ui& ui) {
  CounterState s = e.counterState();
  CounterMove move = advance(s);
  e.setCounterState(s);
  e.text = counterElementText(e);
  redrawText(e, ui);
  return move;
}

CounterMove formatPartCounter(CText& e, int i) {
  const auto k = static_cast<size_t>(i);
  CounterState s = e.partCounter(k);
  CounterMove move = advance(s);
  e.setPartCounter(k, s);
  e.partText[k] = counterNumberText(s.value, e.partDigits[k]) + e.partSuffix[k];
  return move;
}

}  // namespace mq
