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
inline constexpr const char* kCode128Widths[103] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  // 0-7
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",  // 8-15
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",  // 16-23
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",  // 24-31
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",  // 32-39
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",  // 40-47
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",  // 48-55
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",  // 56-63
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",  // 64-71
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  // 72-79
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",  // 80-87
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",  // 88-95
    "114311", "411113", "411311", "113141", "114131", "311141", "411131",            // 96-102
};
// The values that are not data: the set switches, FNC1 and the three starts.
inline constexpr int kCode128CodeC = 99;
inline constexpr int kCode128CodeB = 100;
inline constexpr int kCode128CodeA = 101;
inline constexpr int kCode128Fnc1 = 102;
inline constexpr int kCode128StartAValue = 103;
inline constexpr int kCode128StartBValue = 104;
inline constexpr int kCode128StartCValue = 105;
inline constexpr const char* kCode128StartA = "211412";
inline constexpr const char* kCode128StartB = "211214";
inline constexpr const char* kCode128StartC = "211232";
inline constexpr const char* kCode128Stop = "2331112";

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
