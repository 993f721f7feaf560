#pragma once
// The 24 symbologies by index: their names and which of them take digits only.
#include <cstdint>

namespace mq::barvel {

struct Symbology {
  char name[20];        // NUL-padded
  uint8_t numericOnly;  // 1: the text is trimmed of blanks (ASCII spaces) at both ends first
};

inline constexpr int kSymbologyCount = 24;
extern const Symbology SymbologyTable[kSymbologyCount];

}  // namespace mq::barvel
