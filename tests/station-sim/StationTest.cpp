// The station's facade on a simulated machine: a label with a variable field selected from the
// label folder, the field set, a job of 20 prints with the field changed while it runs, and the
// refusals that keep a station from printing what it should not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Serial/PortMap.h"
#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "station/Station.h"
#include "store/JobStore.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"
#include "tests/station-sim/FieldLabel.h"

namespace mq {
namespace {

using station::Refusal;
using station::State;
using test::Json;
using test::SimProcess;
using test::TempDir;

class Events : public station::StationObserver {
 public:
  std::vector<State> states;
  std::vector<int32_t> sent, confirmed;
  std::vector<std::string> ended;
  void stateChanged(State s) override { states.push_back(s); }
  void printSent(int32_t n) override { sent.push_back(n); }
  void printConfirmed(int32_t n) override { confirmed.push_back(n); }
  void jobEnded(const std::string& how, const std::string&) override { ended.push_back(how); }
};

struct StationRig {
  TempDir dir{"station"};
  SilentUi ui;
  Application app{ui, ComConfig::atPath(dir.file("ComConfig.ini"))};
  PollEventLoop loop;
  SystemClock clock;
  PortMap map;
  std::string url = "sqlite:" + dir.file("store.db");
  std::unique_ptr<station::Station> station;
  Events events;

  StationRig() {
    ::setenv("MARQUILL_CONFIG_DIR", dir.path().c_str(), 1);
    app.initInstance({});
    std::filesystem::create_directories(dir.file("labels"));
    EXPECT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr));
  }
  ~StationRig() {
    if (station) station->removeObserver(&events);
  }
  void open() {
    if (station) station->removeObserver(&events);
    station.reset();
    station::StationSettings s;
    s.labelFolder = dir.file("labels");
    s.storeUrl = url;
    s.stationName = "line3";
    s.stopWait = std::chrono::milliseconds(3000);
    station = std::make_unique<station::Station>(loop, clock, s, &map);
    std::string error;
    ASSERT_TRUE(station->open(&error)) << error;
    station->addObserver(&events);
  }
  bool until(const std::function<bool()>& f, int ms = 20000) { return loop.runUntil(f, std::chrono::milliseconds(ms)); }
};

std::vector<Json> record(station::Station& s) {
  std::string text;
  EXPECT_TRUE(s.prints(ReportFilter{}, text).ok());
  std::vector<Json> rows;
  for (const auto& r : Json::parse(text)) rows.push_back(r);
  return rows;
}

// The lot a recorded print took: the field element's text.
std::string lotOf(const Json& row) {
  for (const auto& t : row["texts"])
    if (t["kind"] == "external") return t["text"];
  return "";
}

TEST(Station, SelectSetStartTwentyAFieldChangedMidRunLandsOnThePrintAnsweredStop) {
  StationRig rig;
  SimProcess sim({"--trigger-ms", "30"});
  rig.map.addList(sim.portsLine(), "simulator");
  test::writeFieldLabel(rig.app.renderer(), rig.app.document(), sim.machine(1).port, rig.dir.file("labels/line.hd"));
  rig.open();
  ASSERT_TRUE(rig.station->select("line.hd").ok());

  // Refused while the field it prints has no value: the refusal names it.
  const auto unset = rig.station->start(20);
  EXPECT_EQ(unset.refusal, Refusal::NotReady);
  EXPECT_EQ(unset.field, "lot");
  EXPECT_NE(unset.text.find("lot"), std::string::npos) << unset.text;

  station::FieldSet where;
  ASSERT_TRUE(rig.station->setField("lot", "A100", &where).ok());
  EXPECT_EQ(where.fromPrint, 1);
  const auto started = rig.station->start(20);
  ASSERT_TRUE(started.ok()) << started.text;
  EXPECT_EQ(rig.station->start(5).refusal, Refusal::Busy);
  EXPECT_EQ(rig.station->select("line.hd").refusal, Refusal::Busy);
  ASSERT_TRUE(rig.until([&] { return rig.station->status().count >= 5; })) << rig.station->status().count;
  ASSERT_TRUE(rig.station->setField("lot", "B200", &where).ok());
  EXPECT_GT(where.fromPrint, 5);
  ASSERT_TRUE(rig.until([&] { return rig.station->state() == State::Idle; }));
  const auto st = rig.station->status();
  EXPECT_EQ(st.count, 20);
  ASSERT_EQ(st.machines.size(), 1u);
  EXPECT_EQ(st.machines[0].confirmed, 20);
  EXPECT_EQ(st.fields.at("lot"), "B200");
  EXPECT_EQ(rig.events.ended.back(), "completed");
  EXPECT_EQ(rig.events.confirmed.size(), 20u);
  EXPECT_EQ(rig.events.states.front(), State::Starting);

  // Every print before the number answered took the old lot, every one from it the new.
  const auto rows = record(*rig.station);
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& row : rows) {
    const int n = row["print"];
    EXPECT_EQ(lotOf(row), n < where.fromPrint ? "A100" : "B200") << "print " << n;
    EXPECT_EQ(row["state"], "printed");
  }

  // Start and stop: the job ends on Stop, the station stays.
  ASSERT_TRUE(rig.station->start().ok());
  ASSERT_TRUE(rig.until([&] { return rig.station->status().count >= 2; }));
  ASSERT_TRUE(rig.station->stop().ok());
  ASSERT_TRUE(rig.until([&] { return rig.station->state() == State::Idle; }));
  EXPECT_EQ(rig.events.ended.back(), "stopped");
  std::vector<uint8_t> png;
  ASSERT_TRUE(rig.station->preview(png).ok());
  EXPECT_TRUE(looksLikePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
}

// A job's fault ends the job, never the station: a machine whose port maps to nothing is a fault
// the status and its observers say, and the station takes the next label and start.
TEST(Station, AJobsFaultEndsTheJobNotTheStation) {
  StationRig rig;
  test::writeFieldLabel(rig.app.renderer(), rig.app.document(), 40, rig.dir.file("labels/nowhere.hd"));
  rig.open();
  ASSERT_TRUE(rig.station->select("nowhere.hd").ok());
  ASSERT_TRUE(rig.station->setField("lot", "A1").ok());
  rig.station->start(3);
  ASSERT_TRUE(rig.until([&] { return rig.station->state() == State::Fault; }));
  const auto st = rig.station->status();
  EXPECT_FALSE(st.fault.empty());
  EXPECT_EQ(rig.events.ended.back(), "port not opened");
  SimProcess sim({"--trigger-ms", "30"});
  rig.map.addList(sim.portsLine(), "simulator");
  test::writeFieldLabel(rig.app.renderer(), rig.app.document(), sim.machine(1).port, rig.dir.file("labels/line.hd"));
  ASSERT_TRUE(rig.station->select("line.hd").ok());
  EXPECT_EQ(rig.station->state(), State::Idle);
  ASSERT_TRUE(rig.station->start(2).ok());
  ASSERT_TRUE(rig.until([&] { return rig.station->state() == State::Idle && rig.station->status().count == 2; }));
  EXPECT_TRUE(rig.station->status().fault.empty());
}

// What a station refuses leaves it as it was: a value the label cannot print keeps the old one,
// a label that does not read is never written, a name outside the folder is never looked at.
TEST(Station, RefusedValuesAndUploadsLeaveTheStationAsItWas) {
  StationRig rig;
  test::writeFieldLabel(rig.app.renderer(), rig.app.document(), 1, rig.dir.file("labels/line.hd"));
  rig.open();
  ASSERT_TRUE(rig.station->select("line.hd").ok());
  ASSERT_TRUE(rig.station->setField("lot", "A100").ok());
  struct Case {
    std::string name, value;
    const char* why;  // a part of the reason
  } cases[] = {
      {"lot", "\xf0\x9f\x98\x80", "GBK"},           // no GBK for it
      {"lot", "批号", ""},                          // Code 128 cannot carry it: the library's reason
      {"lot", std::string(2000, '7'), "1024"},
      {"lot", "two\nlines", "one line"},
      {"bad name", "x", "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " = " + c.value.substr(0, 20));
    const auto r = rig.station->setField(c.name, c.value);
    EXPECT_EQ(r.refusal, Refusal::BadInput);
    EXPECT_FALSE(r.text.empty());
    EXPECT_NE(r.text.find(c.why), std::string::npos) << r.text;
  }
  EXPECT_EQ(rig.station->field("lot"), "A100");
  EXPECT_EQ(rig.station->fields().size(), 1u);

  const std::string good = test::readAll(rig.dir.file("labels/line.hd"));
  EXPECT_EQ(rig.station->upload("new.hd", "not a label").refusal, Refusal::BadInput);
  EXPECT_FALSE(std::filesystem::exists(rig.dir.file("labels/new.hd")));
  EXPECT_EQ(rig.station->upload("../new.hd", good).refusal, Refusal::BadInput);
  EXPECT_FALSE(std::filesystem::exists(rig.dir.file("new.hd")));
  // A name that would break a line of the log, or is not text, is no label's name.
  for (const std::string& name : {std::string("a\n<3>forged.hd"), std::string("tab\there.hd"), std::string("\xB2\xE2.hd")}) {
    const auto r = rig.station->upload(name, good);
    EXPECT_EQ(r.refusal, Refusal::BadInput) << name;
    EXPECT_EQ(r.text.find('\n'), std::string::npos) << r.text;
  }
  ASSERT_TRUE(rig.station->upload("new.hd", good).ok());
  EXPECT_EQ(test::readAll(rig.dir.file("labels/new.hd")), good);
  std::vector<std::string> names;
  for (const auto& l : rig.station->labels()) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"line.hd", "new.hd"}));

  // Kept in the store: a station opened again has the lot and the label.
  rig.open();
  EXPECT_EQ(rig.station->field("lot"), "A100");
  EXPECT_EQ(rig.station->status().label, "line.hd");
}

}  // namespace
}  // namespace mq
