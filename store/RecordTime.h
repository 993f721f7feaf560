#pragma once
// The record's times. A print is recorded at the station's local time with the zone it was in
// ("2027-01-03 13:15:09+08:00"), so that records of stations in other zones, or of one station
// across a change of summer time, compare as instants. Records written before the zone was kept
// ("2027-01-03 13:15:09") read as this machine's local time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace mq {

// "YYYY-MM-DD HH:MM:SS+HH:MM": `t`, local time, with the offset this machine's zone has then.
std::string recordTimeText(const LocalDateTime& t);

// The instant (seconds since 1970-01-01 00:00 UTC) of an ISO 8601 date ("2026-03-01", its
// midnight) or date and time ("2026-03-01T08:30", "2026-03-01 08:30:15.250", a space or a "T"),
// with a zone ("Z", "+08:00", "+0800", "-05") or without one (local time). Nullopt for anything
// else, a 13th month or a 31st of April included.
std::optional<int64_t> parseIsoTime(std::string_view text);

// What `report --since` takes: an ISO 8601 time as above, "today" or "yesterday" (their local
// midnight), or a time back from now: "-90s", "-30m", "-2h", "-3d", "-1w". `now` is local time.
std::optional<int64_t> parseSinceTime(std::string_view text, const LocalDateTime& now);

// The instant in the record's form without a zone, at UTC ("YYYY-MM-DD HH:MM:SS").
std::string utcRecordText(int64_t instant);

}  // namespace mq
