// What a station shows the plant, on a simulated machine: its row in the store (state, label,
// count, fields, its page) through a job and after it, and the same on a real MQTT broker: each
// print made in order and the retained state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Serial/PortMap.h"
#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Ui.h"
#include "station/Station.h"
#include "station/StationPlant.h"
#include "store/JobStore.h"
#include "tests/support/Broker.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using test::Json;

TEST(StationPlant, TheRowAndTheBrokerFollowTheStationThroughAJob) {
  if (!test::Broker::installed()) GTEST_SKIP() << "mosquitto and mosquitto-clients are not installed";
  test::TempDir dir{"station_plant"};
  ::setenv("MARQUILL_CONFIG_DIR", dir.path().c_str(), 1);
  SilentUi ui;
  Application app{ui, ComConfig::atPath(dir.file("ComConfig.ini"))};
  app.initInstance({});
  PollEventLoop loop;
  SystemClock clock;
  PortMap map;
  const std::string url = "sqlite:" + dir.file("store.db");
  ASSERT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr));
  test::SimProcess sim({"--trigger-ms", "30"});
  map.addList(sim.portsLine(), "simulator");
  std::filesystem::create_directories(dir.file("labels"));
  {
    CMarquillDoc& doc = app.document();
    Renderer& r = app.renderer();
    doc.newDocument();
    test::addElement(doc, r, test::textElement(r, kKindText, "SIM", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    test::addElement(doc, r, test::counterElement(r, 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
    doc.heads[0].port = sim.machine(1).port;
    ASSERT_TRUE(doc.saveFile(dir.file("labels/line.hd")));
  }
  test::Broker broker;
  test::Subscriber sub(broker, "marquill/line5/#");
  ASSERT_TRUE(sub.waitReady(std::chrono::seconds(20)));

  station::StationPlant::Settings ps{url, "line5", "pc", "1.0", "http://127.0.0.1:8470/", {}};
  ps.mqtt.broker = broker.url();
  std::string error;
  auto plant = station::StationPlant::start(loop, clock, ps, {}, &error);
  ASSERT_TRUE(plant) << error;
  station::StationSettings s;
  s.labelFolder = dir.file("labels");
  s.storeUrl = url;
  s.stationName = "line5";
  s.plantStatus = &plant->status();
  auto st = std::make_unique<station::Station>(loop, clock, s, &map);
  ASSERT_TRUE(st->open(&error)) << error;
  plant->follow(*st);

  auto reader = JobStore::open(url, StoreAccess::Read, &error);
  ASSERT_TRUE(reader) << error;
  auto row = [&]() -> std::optional<StationRow> {
    for (const auto& r : reader->stations(instantNow(clock)).value_or(std::vector<StationRow>{}))
      if (r.name == "line5") return r;
    return std::nullopt;
  };
  ASSERT_TRUE(st->select("line.hd").ok());
  ASSERT_TRUE(st->setField("lot", "A1").ok());
  ASSERT_TRUE(st->start(10).ok());
  ASSERT_TRUE(loop.runUntil([&] { auto r = row(); return r && r->state == "printing"; }, std::chrono::seconds(20)));
  ASSERT_TRUE(loop.runUntil([&] { return st->state() == station::State::Idle; }, std::chrono::seconds(30)));
  ASSERT_TRUE(loop.runUntil([&] { auto r = row(); return r && r->state == "idle" && r->count == 10; }, std::chrono::seconds(20)));
  const auto r = *row();
  EXPECT_EQ(r.label, "line.hd");
  EXPECT_EQ(Json::parse(r.fields), Json::parse(R"({"lot":"A1"})"));
  EXPECT_EQ(r.page, "http://127.0.0.1:8470/");
  EXPECT_EQ(Json::parse(r.machines)[0]["confirmed"], 10);
  EXPECT_FALSE(r.lost);

  ASSERT_TRUE(sub.waitFor("/print", 10, std::chrono::seconds(20)));
  std::vector<int> numbers;
  for (const auto& m : sub.messages("/print")) numbers.push_back(m.body["number"]);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_TRUE(test::waitUntil([&] {
    const auto states = sub.messages("/state");
    return !states.empty() && states.back().body["state"] == "idle" && states.back().body["count"] == 10;
  }, std::chrono::seconds(20)));

  // The station ends on purpose: off, in the store and on the broker.
  plant->unfollow();
  st.reset();
  plant.reset();
  EXPECT_EQ(row()->state, "off");
  ASSERT_TRUE(test::waitUntil([&] { return sub.messages("/state").back().body["state"] == "off"; }, std::chrono::seconds(20)))
      << [&] {
           std::string seen;
           for (const auto& m : sub.messages("/state")) seen += m.body.dump() + "\n";
           return seen;
         }();
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
}  // namespace mq
