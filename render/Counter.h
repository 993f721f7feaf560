#pragma once
// Counters: a zero-padded number that steps after a set number of prints, up or down, wrapping
// between two limits or running on past them.
#include <cstdint>
#include <string>

#include "model/ElementParams.h"

namespace mq {

class CText;
class Ui;

enum class CounterMove {
  Repeated,    // the value is printed once more
  Stepped,     // the value moved by the step (or wrapped to the other limit)
  Exhausted,   // the step would leave the 32-bit range: the value stays at the end of the range
};

// One print's worth of counting. Without wrapping a value can run past its limit, but never past
// the 32-bit range: there it stops and the move says Exhausted, so the print job can stop rather
// than print the same number again or a number of the wrong sign.
CounterMove advance(CounterState& s);

// The value left-padded with zeros to `digits` characters as "%0<digits>d" prints it (a minus
// sign stands before the zeros; 0 digits means no padding).
std::string counterNumberText(int32_t value, int32_t digits);

// Element: one print's worth of counting, text := number + suffix + " ", raster redrawn at its size.
CounterMove advanceCounter(CText& e, Ui& ui);
// Part i (0..2) of a caption: one print's worth of counting, part text := number + part suffix.
CounterMove formatPartCounter(CText& e, int i);

// The text a counter element gets when it is made or edited: number + suffix + " ".
std::string counterElementText(const CText& e);

}  // namespace mq
