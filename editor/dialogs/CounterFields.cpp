#include "editor/dialogs/CounterFields.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <limits>

#include "render/Counter.h"
#include "platform/UiText.h"

namespace mq {
namespace {

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t CounterFields::parse(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{1} << 32) break;
  }
  return saturate(negative ? -v : v);
}

void CounterFields::load(const CounterValues& v) {
  digits = v.digits;
  current = counterNumberText(v.value, v.digits);
  minimum = counterNumberText(v.min, v.digits);
  maximum = std::to_string(v.max);
  step = v.step;
  repeat = v.repeat;
  suffix = v.suffix;
  down = v.down;
  loop = v.loop;
}

CounterValues CounterFields::values() const {
  CounterValues v;
  v.digits = digits;
  v.value = parse(current);
  v.min = parse(minimum);
  v.max = parse(maximum);
  v.step = step;
  v.repeat = repeat;
  v.suffix = suffix;
  v.down = down;
  v.loop = loop;
  return v;
}

std::string& CounterFields::textRef(Field f) {
  return f == Field::Current ? current : f == Field::Minimum ? minimum : maximum;
}

const std::string& CounterFields::text(Field f) const {
  return f == Field::Current ? current : f == Field::Minimum ? minimum : maximum;
}

// A digit count that a file gave outside 1 .. 9 still cuts at nine characters, so a typed value
// always fits in 32 bits.
std::size_t CounterFields::cutLength() const {
  return static_cast<std::size_t>(digits >= 1 && digits <= kMaxDigits ? digits : kMaxDigits);
}

bool CounterFields::typed(Field f, std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::string& t = textRef(f);
  t.assign(text.substr(0, std::min(text.size(), cutLength())));
  const std::string n = std::to_string(cutLength());
  note_ = text.size() > cutLength() ? withArgs(uiGbk("CounterFields", "字元长度是%1，只能输入%1位数字。"), {n}) : std::string();
  return true;
}

std::string CounterFields::repeatMeaning() { return uiGbk("CounterFields", "每个数值额外重复的次数：2 表示每个数值喷印三次"); }

void CounterFields::spinDigits(bool up) {
  if (up) {
    if (digits < kMaxDigits) ++digits;
  } else {
    if (digits > 1) --digits;
    for (std::string* t : {&current, &minimum, &maximum})
      if (!t->empty()) t->erase(0, 1);
  }
  for (std::string* t : {&current, &minimum, &maximum}) *t = counterNumberText(parse(*t), digits);
}

void CounterFields::setDigits(int32_t n) {
  if (!kDigitsRange.contains(n)) return;
  while (digits < n) spinDigits(true);
  while (digits > n) spinDigits(false);
}

void CounterFields::spinStep(bool up) {
  if (up) step = saturate(int64_t{step} + 1);
  else if (step > 1) --step;
}

void CounterFields::spinRepeat(bool up) {
  if (up) repeat = saturate(int64_t{repeat} + 1);
  else if (repeat > 0) --repeat;
}

void CounterFields::startTest() {
  testList_.clear();
  test_ = values();
  testValue_ = test_.value;
  testing_ = true;
}

bool CounterFields::testStep() {
  if (!testing_) return false;
  const bool inRange = test_.down ? testValue_ >= test_.min : testValue_ <= test_.max;
  const bool fits = testValue_ >= std::numeric_limits<int32_t>::min() && testValue_ <= std::numeric_limits<int32_t>::max();
  if (!inRange || !fits || testList_.size() >= kMaxTestLines) {
    testing_ = false;
    return false;
  }
  const std::string line = counterNumberText(static_cast<int32_t>(testValue_), test_.digits) + test_.suffix;
  for (int64_t i = 0; i <= test_.repeat && testList_.size() < kMaxTestLines; ++i)
    testList_.push_back(i == 0 ? line : line + withArgs(uiGbk("CounterFields", "（重复%1）"), {std::to_string(i)}));
  testValue_ += test_.down ? -int64_t{test_.step} : int64_t{test_.step};
  return true;
}

}  // namespace mq
