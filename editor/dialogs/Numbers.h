#pragma once
// Whole numbers typed into fields that take signed 32-bit values, and the ranges of the number
// fields with spin arrows.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace mq {

// An optional minus and decimal digits (blanks around them allowed); nullopt for anything else,
// an empty text, or a value outside 32 bits.
std::optional<int32_t> parseInt32(std::string_view text);

// The values a number field with spin arrows holds, both ends included.
struct SpinRange {
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
  bool contains(int64_t v) const { return v >= min && v <= max; }
};

// What a text typed into such a field is: a value of the range (Whole, with `value` set), the
// start of one (Partial: empty, a lone sign, or digits that more digits can bring into the range),
// or nothing that can become one (Refused).
enum class TypedNumber { Whole, Partial, Refused };
TypedNumber checkTyped(std::string_view text, SpinRange range, int32_t* value = nullptr);

}  // namespace mq
