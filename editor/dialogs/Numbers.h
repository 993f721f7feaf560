#pragma once
// Whole numbers typed into fields that take signed 32-bit values.
#include <cstdint>
#include <optional>
#include <string_view>

namespace mq {

// An optional minus and decimal digits (blanks around them allowed); nullopt for anything else,
// an empty text, or a value outside 32 bits.
std::optional<int32_t> parseInt32(std::string_view text);

}  // namespace mq
