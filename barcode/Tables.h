#pragma once
// The symbology tables, stored as the encoders concatenate them: either in the
// pattern alphabet or as element widths 1..4 (bar first).
#include <cstdint>

namespace mq::barvel::tables {

// 2 of 5 digits '0'..'9': five flags, '1' = wide element.
extern const char* const kTwoOfFive[10];

struct Code39Row {
  char ch;
  const char* pattern;  // 9 elements, '5'/'6' bars, '0'/'1' spaces
  uint16_t check;
};
extern const Code39Row kCode39[44];
extern const char* const kCode39FullAscii[128];

struct Code93Row {
  char ch;  // '[' ']' '{' '}' stand for the shifts ($) (%) (/) (+)
  const char* widths;
};
extern const Code93Row kCode93[47];
extern const char* const kCode93FullAscii[128];
extern const char* const kCode93StartWidths;  // "111141"
extern const char* const kCode93StopWidths;   // "1111411"

// Code 128 widths by value 0..102, then start A, start B, start C and stop.
extern const char* const kCode128Widths[103];
extern const char* const kCode128StartA;
extern const char* const kCode128StartB;
extern const char* const kCode128StartC;
extern const char* const kCode128Stop;

extern const char* const kMsi[10];
extern const char* const kPostnet[10];

struct CodabarRow {
  char ch;
  const char* pattern;  // 7 elements
};
extern const CodabarRow kCodabar[20];

extern const char* const kEanSetA[10];  // odd parity left hand, space first
extern const char* const kEanSetB[10];  // even parity left hand, space first
extern const char* const kEanSetC[10];  // right hand, bar first
extern const char* const kEan13Parity[10];  // 'A' / 'B' per digit 2..7
extern const char* const kUpcEParity[10];   // 'E' even / 'o' odd, number system 0

inline constexpr const char* kGuardNormal = "505";
inline constexpr const char* kGuardCentre = "05050";
inline constexpr const char* kGuardUpcEEnd = "050505";
inline constexpr const char* kAddOnStart = "506";
inline constexpr const char* kAddOnSeparator = "05";

}  // namespace mq::barvel::tables
