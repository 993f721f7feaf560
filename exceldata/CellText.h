#pragma once
// How a spreadsheet cell's value reads as text: numbers, dates and times as a sheet shows them.
#include <cstdint>
#include <string>
#include <string_view>

namespace mq::cells {

// Integers without a decimal point; other numbers as the shortest text that reads back the same
// (plain notation for magnitudes from 1e-5 to below 1e15, else "1.5E+20").
std::string numberText(double value);

enum class DateKind { None, Date, Time, DateTime };

// What a number format shows of a date serial: built-in format ids and format codes.
DateKind dateKindOfBuiltinFormat(int numFmtId);
DateKind dateKindOfFormatCode(std::string_view code);

// A date serial (days since the workbook's epoch, fraction = time of day) as "2024/1/5",
// "13:45:07" or "2024/1/5 13:45:07". Serials outside 0 .. 9999-12-31 read as plain numbers.
std::string serialText(double serial, DateKind kind, bool date1904);

// A cell's error value (its code in .xls files) as a sheet shows it: "#DIV/0!", "#N/A", ...
std::string_view errorText(uint8_t code);

// Appends the code point `cp` (at most U+10FFFF) to `out` as UTF-8. Inline: the readers call it
// for every character of every text cell.
inline void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (or with a "T"), "HH:MM:SS" in the display form above;
// text in another shape is returned unchanged.
std::string isoText(std::string_view iso);

}  // namespace mq::cells
