#include "store/RecordTime.h"

#include <cstdio>
#include <ctime>

namespace mq {
namespace {

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

int64_t asUtc(const LocalDateTime& t) {
  return daysFromCivil(t.year, static_cast<int32_t>(t.month), static_cast<int32_t>(t.day)) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// The instant of a local time in this machine's zone.
int64_t localInstant(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(t.year - 1900);
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// Reads `n` digits at `at` into `v`.
bool digits(std::string_view s, std::size_t& at, int n, int& v) {
  if (at + static_cast<std::size_t>(n) > s.size()) return false;
  v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = s[at + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  at += static_cast<std::size_t>(n);
  return true;
}

}  // namespace

std::string recordTimeText(const LocalDateTime& t) {
  const int64_t offset = asUtc(t) - localInstant(t);
  const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char s[64];
  std::snprintf(s, sizeof s, "%04lld-%02d-%02d %02d:%02d:%02d%c%02lld:%02lld", static_cast<long long>(t.year), t.month,
                t.day, t.hour, t.minute, t.second, offset < 0 ? '-' : '+', static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return s;
}

std::optional<int64_t> parseIsoTime(std::string_view s) {
  std::size_t at = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!digits(s, at, 4, y) || at >= s.size() || s[at++] != '-' || !digits(s, at, 2, mo) || at >= s.size() ||
      s[at++] != '-' || !digits(s, at, 2, d))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo)) return std::nullopt;
  bool timeGiven = false;
  if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
    ++at;
    if (!digits(s, at, 2, h) || at >= s.size() || s[at++] != ':' || !digits(s, at, 2, mi)) return std::nullopt;
    if (at < s.size() && s[at] == ':') {
      ++at;
      if (!digits(s, at, 2, sec)) return std::nullopt;
      // A fraction of a second is read and left out.
      if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        const std::size_t from = ++at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        if (at == from) return std::nullopt;
      }
    }
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    timeGiven = true;
  }
  const LocalDateTime t{y, mo, d, h, mi, sec};
  if (at == s.size()) return localInstant(t);
  if (!timeGiven) return std::nullopt;  // a zone belongs to a time of day
  if (s[at] == 'Z' && at + 1 == s.size()) return asUtc(t);
  if (s[at] != '+' && s[at] != '-') return std::nullopt;
  const int sign = s[at++] == '-' ? -1 : 1;
  int zh = 0, zm = 0;
  if (!digits(s, at, 2, zh)) return std::nullopt;
  if (at < s.size()) {
    if (s[at] == ':') ++at;
    if (!digits(s, at, 2, zm)) return std::nullopt;
  }
  if (at != s.size() || zh > 14 || zm > 59) return std::nullopt;
  return asUtc(t) - sign * (zh * 3600 + zm * 60);
}

std::optional<int64_t> parseSinceTime(std::string_view s, const LocalDateTime& now) {
  const LocalDateTime midnight{now.year, now.month, now.day, 0, 0, 0};
  if (s == "today") return localInstant(midnight);
  if (s == "yesterday") {
    // The day before, by the calendar: local midnight, wherever summer time moved the clock.
    LocalDateTime y = midnight;
    if (--y.day < 1) {
      if (--y.month < 1) {
        y.month = 12;
        --y.year;
      }
      y.day = daysIn(y.year, y.month);
    }
    return localInstant(y);
  }
  if (s.size() >= 3 && s[0] == '-') {
    int64_t n = 0;
    std::size_t at = 1;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9' && at < 10; ++at) n = n * 10 + (s[at] - '0');
    if (at > 1 && at + 1 == s.size()) {
      const char unit = s[at];
      const int64_t per = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : unit == 'w' ? 604800 : 0;
      if (per) return localInstant(now) - n * per;
    }
    return std::nullopt;
  }
  return parseIsoTime(s);
}

std::string utcRecordText(int64_t instant) {
  int64_t days = instant / 86400, rest = instant % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y = 0;
  int32_t m = 0, d = 0;
  civilFromDays(days, y, m, d);
  char s[64];
  std::snprintf(s, sizeof s, "%04lld-%02d-%02d %02lld:%02lld:%02lld", static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return s;
}

}  // namespace mq
