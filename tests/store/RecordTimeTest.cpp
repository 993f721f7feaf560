// The record's times: written with their zone, read back as instants, and what --since takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "store/RecordTime.h"

namespace mq {
namespace {

// The machine's zone for one test, as TZ names it (POSIX rules: no zone files needed).
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr int64_t k20260301 = 1772323200;  // 2026-03-01 00:00:00 UTC

TEST(RecordTimeTest, IsoTimesAreInstantsWithTheirZoneOrLocalTime) {
  Zone zone("CST-8");  // UTC+8, no summer time
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"2026-03-01", k20260301 - 8 * 3600},  // local midnight
      {"2026-03-01T08:30", k20260301 + 30 * 60},
      {"2026-03-01 08:30:15", k20260301 + 30 * 60 + 15},
      {"2026-03-01 08:30:15.250Z", k20260301 + 8 * 3600 + 30 * 60 + 15},
      {"2026-03-01T08:30+08:00", k20260301 + 30 * 60},
      {"2026-03-01T08:30:00+0100", k20260301 + 7 * 3600 + 30 * 60},
      {"2026-03-01T08:30-05", k20260301 + 13 * 3600 + 30 * 60},
      {"2028-02-29", 1835395200 - 8 * 3600},
      // Not times: the forms a text comparison took without a word.
      {"2027-13-45", std::nullopt},
      {"2026-02-29", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"03/01/2027", std::nullopt},
      {"2026-3-1", std::nullopt},
      {"2026-03-01Z", std::nullopt},
      {"2026-03-01T24:00", std::nullopt},
      {"2026-03-01T08:30+", std::nullopt},
      {"2026-03-01 08:30 tomorrow", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, instant] : cases) EXPECT_EQ(parseIsoTime(text), instant) << text;
}

TEST(RecordTimeTest, SinceTakesTodayYesterdayAndTimesBackFromNow) {
  Zone zone("CST-8");
  const LocalDateTime now{2026, 3, 1, 10, 0, 0};  // 02:00 UTC
  const int64_t at = k20260301 + 2 * 3600;
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"today", k20260301 - 8 * 3600},
      {"yesterday", k20260301 - 8 * 3600 - 86400},
      {"-2h", at - 7200},
      {"-90s", at - 90},
      {"-30m", at - 1800},
      {"-3d", at - 3 * 86400},
      {"-1w", at - 7 * 86400},
      {"2026-02-28", k20260301 - 8 * 3600 - 86400},
      {"-2", std::nullopt},
      {"-h", std::nullopt},
      {"2h", std::nullopt},
      {"-2y", std::nullopt},
      {"Yesterday", std::nullopt},
  };
  for (const auto& [text, instant] : cases) EXPECT_EQ(parseSinceTime(text, now), instant) << text;
  // The day before the first of a year.
  EXPECT_EQ(parseSinceTime("yesterday", {2027, 1, 1, 9, 0, 0}), parseIsoTime("2026-12-31"));
}

TEST(RecordTimeTest, TheRecordWritesTheZoneItWasIn) {
  {
    Zone zone("CST-8");
    EXPECT_EQ(recordTimeText({2027, 1, 3, 13, 15, 9}), "2027-01-03 13:15:09+08:00");
  }
  {
    Zone zone("EST5EDT,M3.2.0,M11.1.0");  // summer time moves the offset
    EXPECT_EQ(recordTimeText({2026, 1, 15, 8, 0, 0}), "2026-01-15 08:00:00-05:00");
    EXPECT_EQ(recordTimeText({2026, 7, 15, 8, 0, 0}), "2026-07-15 08:00:00-04:00");
    // Read back in any zone, the same instants.
    const std::string summer = recordTimeText({2026, 7, 15, 8, 0, 0});
    Zone elsewhere("UTC0");
    EXPECT_EQ(parseIsoTime(summer), parseIsoTime("2026-07-15T12:00:00Z"));
  }
  EXPECT_EQ(utcRecordText(k20260301 - 1), "2026-02-28 23:59:59");
  EXPECT_EQ(utcRecordText(1835395200), "2028-02-29 00:00:00");
}

}  // namespace
}  // namespace mq
