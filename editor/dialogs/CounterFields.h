#pragma once
// The counter controls of the counter dialog and of a barcode's counter segment: digit count,
// current value, minimum, maximum, step, repeat count, joining text, "递减", "循环", and the test
// list that shows the numbers the settings give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/dialogs/Numbers.h"

namespace mq {

struct CounterValues {
  int32_t digits = 6, value = 1, min = 1, max = 999999, step = 1, repeat = 0;
  std::string suffix;  // GBK
  bool down = false, loop = false;
};

class CounterFields {
 public:
  enum class Field { Current, Minimum, Maximum };

  // "字元长度", "目前数值", "最小数值", "最大数值", "间隔数值", "重复次数", "连接字元", "递减", "循环".
  int32_t digits = 6;
  std::string current = "000001", minimum = "000001", maximum = "999999";
  int32_t step = 1, repeat = 0;
  std::string suffix;
  bool down = false, loop = false;

  // Filled from stored values: current value and minimum zero-padded to the digit count, the
  // maximum as it is.
  void load(const CounterValues& v);
  // What the fields hold, the texts read as numbers.
  CounterValues values() const;

  // A value field's new text: refused (false, nothing changed) unless it is digits only; a text at
  // least as long as the digit count is cut to that many characters, and `note` says so.
  bool typed(Field f, std::string_view text);
  // Why the last typed text was cut ("字元长度是6，只能输入6位数字。", GBK), else empty.
  const std::string& note() const { return note_; }
  // What "重复次数" means, where the operator reads it (GBK).
  static std::string repeatMeaning();
  const std::string& text(Field f) const;

  // Spin buttons, one press per call. Digits: down to 1 (removing the first character of the
  // three values, even at 1), up to 9, then the values are written again zero-padded. Step: not
  // below 1. Repeat: not below 0. Upwards neither has a bound short of the 32-bit range.
  void spinDigits(bool up);
  void spinStep(bool up);
  void spinRepeat(bool up);
  // A number typed into one of those fields, within its range: the digit count goes there as
  // that many presses of its arrows would take it.
  void setDigits(int32_t n);
  void setStep(int32_t n) { step = n; }
  void setRepeat(int32_t n) { repeat = n; }
  static constexpr SpinRange kDigitsRange{1, 9}, kStepRange{1, std::numeric_limits<int32_t>::max()},
      kRepeatRange{0, std::numeric_limits<int32_t>::max()};

  // "测试": clears the list and starts counting from the current value with the settings as they
  // are now. Each testStep adds the lines of one value (repeat + 1 of them, number then joining
  // text, the repetitions marked "（重复1）", "（重复2）" …) while the count has not passed its
  // bound, and says whether more lines can come.
  void startTest();
  bool testStep();
  bool testing() const { return testing_; }
  void stopTest() { testing_ = false; }
  const std::vector<std::string>& testList() const { return testList_; }

  // A decimal text as a number: digits with an optional leading minus, kept within 32 bits; an
  // empty text is 0.
  static int32_t parse(std::string_view text);
  // The longest list the test shows; counting on would only grow it for nobody to read.
  static constexpr std::size_t kMaxTestLines = 100000;
  // The longest value text: nine digits always fit in 32 bits.
  static constexpr int32_t kMaxDigits = 9;

 private:
  std::string& textRef(Field f);
  std::size_t cutLength() const;

  std::vector<std::string> testList_;
  std::string note_;
  bool testing_ = false;
  CounterValues test_;
  int64_t testValue_ = 0;
};

}  // namespace mq
