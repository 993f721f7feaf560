#include "exceldata/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mq::cells {
namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

std::string dateString(int y, int m, int d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", y, m, d);
  return buf;
}

std::string timeString(int h, int mi, int s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, mi, s);
  return buf;
}

bool digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string numberText(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "INF" : "-INF");
  if (value == 0) return "0";
  const double mag = std::fabs(value);
  char buf[64];
  if (mag < 1e15 && std::floor(value) == value) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return std::string(buf, r.ptr);
  }
  const bool plain = mag >= 1e-5 && mag < 1e15;
  auto r = std::to_chars(buf, buf + sizeof buf, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

DateKind dateKindOfBuiltinFormat(int id) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
    return DateKind::Date;
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return DateKind::Time;
  if (id == 22) return DateKind::DateTime;
  return DateKind::None;
}

DateKind dateKindOfFormatCode(std::string_view code) {
  bool y = false, m = false, d = false, h = false, s = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = lower(code[i]);
    if (c == ';') break;  // the first section decides
    if (c == '"') {
      size_t e = code.find('"', i + 1);
      if (e == std::string_view::npos) break;
      i = e;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      size_t e = code.find(']', i + 1);
      if (e == std::string_view::npos) break;
      std::string_view in = code.substr(i + 1, e - i - 1);
      if (!in.empty()) {
        char f = lower(in[0]);
        if (f == 'h') h = true;
        else if (f == 's') s = true;
        else if (f == 'm' && in.size() >= 1 && (in.size() == 1 || lower(in[1]) == 'm')) h = true;  // elapsed minutes
      }
      i = e;
      continue;
    }
    if (c == 'a' && (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm")) {
      i += 4;
      continue;
    }
    if (c == 'a' && (code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p")) {
      i += 2;
      continue;
    }
    if (c == 'y') y = true;
    else if (c == 'm') m = true;
    else if (c == 'd') d = true;
    else if (c == 'h') h = true;
    else if (c == 's') s = true;
  }
  const bool time = h || s;
  const bool date = y || d || (m && !time);
  if (date && time) return DateKind::DateTime;
  if (date) return DateKind::Date;
  if (time) return DateKind::Time;
  return DateKind::None;
}

std::string serialText(double serial, DateKind kind, bool date1904) {
  if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466.0) return numberText(serial);
  long long days = static_cast<long long>(std::floor(serial));
  long long secs = std::llround((serial - static_cast<double>(days)) * 86400.0);
  if (secs >= 86400) {
    secs -= 86400;
    ++days;
  }
  int y, m, d;
  if (date1904) {
    civilFromDays(days + (-24107), y, m, d);  // 1904-01-01 is day -24107 of the Unix epoch
  } else if (days == 60) {
    y = 1900, m = 2, d = 29;  // the 1900 leap day that workbooks count although it never was
  } else {
    // Serial 1 is 1900-01-01; from 61 on the phantom leap day shifts the count by one.
    civilFromDays(days + (days < 60 ? -25568 : -25569), y, m, d);
  }
  std::string date = dateString(y, m, d);
  std::string time = timeString(static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  switch (kind) {
    case DateKind::Date: return date;
    case DateKind::Time: return time;
    default: return date + " " + time;
  }
}

std::string_view errorText(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2B: return "#GETTING_DATA";
    default: return "#N/A";  // 0x2A, and codes no writer uses
  }
}

std::string isoText(std::string_view iso) {
  int y, mo, d, h, mi, s;
  if (iso.size() == 8 && iso[2] == ':' && iso[5] == ':' && digits(iso, 0, 2, h) && digits(iso, 3, 2, mi) && digits(iso, 6, 2, s))
    return timeString(h, mi, s);
  if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-' && digits(iso, 0, 4, y) && digits(iso, 5, 2, mo) && digits(iso, 8, 2, d)) {
    if (iso.size() == 10) return dateString(y, mo, d);
    if (iso.size() >= 19 && (iso[10] == ' ' || iso[10] == 'T') && iso[13] == ':' && iso[16] == ':' && digits(iso, 11, 2, h) &&
        digits(iso, 14, 2, mi) && digits(iso, 17, 2, s))
      return dateString(y, mo, d) + " " + timeString(h, mi, s);
  }
  return std::string(iso);
}

}  // namespace mq::cells
