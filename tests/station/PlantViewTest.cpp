// The plant as its page reads it from a store: every station, lost ones as such, the pools running
// low, and a new plant for its followers when a station's row changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "station/PlantView.h"
#include "store/StationStatus.h"

namespace mq::station {
namespace {

TEST(PlantView, ShowsEveryStationItsLowPoolsAndFollowsTheirChanges) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_plant_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string url = "sqlite:" + (dir / "plant.db").string();
  std::string error;
  auto store = JobStore::open(url, &error);
  ASSERT_TRUE(store) << error;
  std::vector<std::string> codes;
  for (int i = 0; i < 5; ++i) codes.push_back("C" + std::to_string(i));
  ASSERT_TRUE(store->importCodes("cartons", codes));
  FixedClock clock(LocalDateTime{2027, 1, 3, 9, 0, 0});
  const int64_t now = instantNow(clock);
  StationRow a;
  a.name = "line 1";
  a.state = "printing";
  a.machines = "[]";
  a.fields = "{}";
  a.pools = R"(["cartons"])";
  a.beatAt = now;
  a.period = 5;
  a.page = "http://line1:8470/";
  StationRow b = a;
  b.name = "line 2";
  b.pools = "[]";
  b.beatAt = now - 16;  // three heartbeats missed
  ASSERT_TRUE(store->putStation(a)) << store->error();
  ASSERT_TRUE(store->putStation(b)) << store->error();

  PlantSettings s;
  s.storeUrl = url;
  s.lowPool = 10;
  s.refresh = std::chrono::milliseconds(10);
  s.poolsEvery = std::chrono::milliseconds(0);
  PlantView view(s, clock);
  auto first = view.current();
  const auto j = nlohmann::json::parse(first.json);
  ASSERT_EQ(j["stations"].size(), 2u) << first.json;
  EXPECT_EQ(j["stations"][0]["name"], "line 1");
  EXPECT_EQ(j["stations"][0]["state"], "printing");
  EXPECT_EQ(j["stations"][0]["page"], "http://line1:8470/");
  EXPECT_EQ(j["stations"][0]["pools_low"], nlohmann::json::parse(R"([{"pool":"cartons","free":5}])"));
  EXPECT_EQ(j["stations"][1]["state"], "lost");
  EXPECT_EQ(j["stations"][1]["reported"], "printing");

  a.count = 42;
  ASSERT_TRUE(store->putStation(a)) << store->error();
  std::optional<PlantView::Snapshot> later;
  for (uint64_t seen = first.version; !later || nlohmann::json::parse(later->json)["stations"][0]["count"] != 42;
       seen = later->version) {
    later = view.next(seen, std::chrono::seconds(10));
    ASSERT_TRUE(later) << "no new plant after a station's count changed";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq::station
