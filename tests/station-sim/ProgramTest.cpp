// marquill-station as a program on a simulated machine, driven over its line protocol by a raw
// TCP client as a PLC drives it: tokens, labels from its folder only, a lot changed while it
// prints, the refusals; and a station killed mid-run that comes back with its lot, its label and
// its counters where the store left them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/Application.h"
#include "platform/Ui.h"
#include "store/JobStore.h"
#include "tests/station-sim/FieldLabel.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationProcess.h"

namespace mq {
namespace {

using test::Json;
using test::LineClient;
using test::SimProcess;
using test::StationProcess;
using test::TempDir;

struct ProgramRig {
  TempDir dir{"station-program"};
  SilentUi ui;
  Application app{ui, ComConfig::atPath(dir.file("ComConfig.ini"))};
  SimProcess sim{{"--trigger-ms", "30"}};
  std::string url = "sqlite:" + dir.file("store.db");
  std::string config = dir.file("station.conf");
  std::string token;

  ProgramRig() {
    ::setenv("MARQUILL_CONFIG_DIR", dir.path().c_str(), 1);
    app.initInstance({});
    std::filesystem::create_directories(dir.file("labels"));
    std::filesystem::create_directories(dir.file("outside"));
    test::writeFieldLabel(app.renderer(), app.document(), sim.machine(1).port, dir.file("labels/lot.hd"));
    test::writeFieldLabel(app.renderer(), app.document(), sim.machine(1).port, dir.file("outside/secret.hd"));
    std::filesystem::create_symlink(dir.file("outside/secret.hd"), dir.file("labels/link.hd"));
    std::ofstream(config) << "[Station]\nLabelFolder = " << dir.file("labels") << "\nStore = " << url
                          << "\nStation = line3\nLineListen = 127.0.0.1:0\nHttpListen = 127.0.0.1:0\nPorts = "
                          << sim.portsLine() << "\n";
    token = addToken("plc", "designer");
  }
  std::string addToken(const std::string& name, const std::string& role) {
    const std::string out = dir.file("token.out");
    const std::string cmd = StationProcess::binary() + " token add " + name + " --role " + role + " --config " + config +
                            " > " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string t;
    std::getline(in, t);
    return t;
  }
  std::vector<ReportRow> record() {
    std::string error;
    auto store = JobStore::open(url, StoreAccess::Read, &error);
    EXPECT_TRUE(store) << error;
    return store ? store->report(ReportFilter{}).value_or(std::vector<ReportRow>{}) : std::vector<ReportRow>{};
  }
};

std::string textOf(const ReportRow& row, const std::string& kind) {
  for (const auto& t : Json::parse(row.texts))
    if (t["kind"] == kind) return t["text"];
  return "";
}

// Asks until the reply satisfies `done` (the station's count and state change as it prints).
bool askUntil(LineClient& c, const std::string& command, const std::function<bool(const std::string&)>& done,
              int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done(c.ask(command))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int countOf(const std::string& reply) { return reply.rfind("OK CNT ", 0) == 0 ? std::stoi(reply.substr(7)) : -1; }

TEST(StationProgram, APlcSelectsSetsStartsTwentyChangesTheLotAndStops) {
  ProgramRig rig;
  StationProcess station(rig.config, rig.dir.file("station.log"));
  const int port = station.linePort();
  ASSERT_GT(port, 0) << station.log();
  LineClient plc(port);

  // Nothing before the token; a wrong one is answered, after its delay, and logged without itself.
  EXPECT_EQ(plc.ask("STS").substr(0, 5), "ER 20");
  EXPECT_EQ(plc.ask("TOK not-a-token"), "ER 21 wrong token");
  EXPECT_EQ(plc.ask("TOK " + rig.token), "OK TOK designer");
  EXPECT_EQ(station.log().find(rig.token), std::string::npos);
  EXPECT_EQ(station.log().find("not-a-token"), std::string::npos);

  // Only names in the label folder.
  struct Case {
    std::string label, code;
  } cases[] = {{"../outside/secret.hd", "ER 31"}, {rig.dir.file("outside/secret.hd"), "ER 31"}, {"link.hd", "ER 31"},
               {"missing.hd", "ER 30"},          {"lot.txt", "ER 31"},                         {"lot.hd", "OK SEL lot.hd"}};
  for (const Case& c : cases) EXPECT_EQ(plc.ask("SEL " + c.label).substr(0, c.code.size()), c.code) << c.label;

  // The lot it prints has no value yet: the start is refused, naming it.
  const std::string unset = plc.ask("STA 20");
  EXPECT_EQ(unset.substr(0, 5), "ER 41");
  EXPECT_NE(unset.find("lot"), std::string::npos) << unset;
  EXPECT_EQ(plc.ask("GET lot").substr(0, 5), "ER 30");
  EXPECT_EQ(plc.ask("SET lot A100"), "OK SET lot 1");
  EXPECT_EQ(plc.ask("GET lot"), "OK GET lot A100");
  EXPECT_EQ(plc.ask("STA 20"), "OK STA");
  EXPECT_EQ(plc.ask("SEL lot.hd").substr(0, 5), "ER 40");
  ASSERT_TRUE(askUntil(plc, "CNT", [](const std::string& r) { return countOf(r) >= 5; }));
  const std::string moved = plc.ask("SET lot B200");
  ASSERT_EQ(moved.rfind("OK SET lot ", 0), 0u) << moved;
  const int from = std::stoi(moved.substr(11));
  EXPECT_GT(from, 5);
  ASSERT_TRUE(askUntil(plc, "STS", [](const std::string& r) { return r == "OK STS idle 20 lot.hd"; }));
  EXPECT_EQ(plc.ask("ERR"), "OK ERR NONE");

  // The lot every print took, as the record keeps it: the old one before the print answered.
  const auto rows = rig.record();
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& row : rows) {
    EXPECT_EQ(textOf(row, "external"), row.number < from ? "A100" : "B200") << "print " << row.number;
    EXPECT_EQ(row.state, "printed");
  }

  // Started without a count, stopped.
  EXPECT_EQ(plc.ask("STA"), "OK STA");
  ASSERT_TRUE(askUntil(plc, "CNT", [](const std::string& r) { return countOf(r) >= 2; }));
  EXPECT_EQ(plc.ask("STP"), "OK STP");
  ASSERT_TRUE(askUntil(plc, "STS", [](const std::string& r) { return r.rfind("OK STS idle ", 0) == 0; }));

  // What a PLC gets wrong is answered, never the station's end.
  EXPECT_EQ(plc.ask("FOO").substr(0, 5), "ER 11");
  EXPECT_EQ(plc.ask("STA x").substr(0, 5), "ER 12");
  EXPECT_EQ(plc.ask("SET lot 批号").substr(0, 5), "ER 31") << "Code 128 cannot carry it";
  EXPECT_EQ(plc.ask("GET lot"), "OK GET lot B200");
  LineClient flood(port);
  flood.sendRaw(std::string(4096, 'A'));
  EXPECT_EQ(flood.reply().substr(0, 5), "ER 10");
  EXPECT_TRUE(flood.closed());
  EXPECT_EQ(plc.ask("CNT").substr(0, 6), "OK CNT");

  // A viewer's token may look, not act.
  const std::string viewer = rig.addToken("board", "viewer");
  LineClient board(port);
  EXPECT_EQ(board.ask("TOK " + viewer), "OK TOK viewer");
  EXPECT_EQ(board.ask("STA").substr(0, 5), "ER 22");
  EXPECT_EQ(board.ask("GET lot"), "OK GET lot B200");

  // TERM while it prints: the job stops as Stop stops it, the record is closed, the program ends.
  EXPECT_EQ(plc.ask("STA"), "OK STA");
  ASSERT_TRUE(askUntil(plc, "CNT", [](const std::string& r) { return countOf(r) >= 2; }));
  EXPECT_EQ(station.kill(SIGTERM), 0) << station.log();
  for (const auto& row : rig.record()) EXPECT_NE(row.state, "sent") << "print " << row.number << " of run " << row.run;
  EXPECT_NE(station.log().find("job ended: stopped"), std::string::npos) << station.log();
}

TEST(StationProgram, AKilledStationComesBackWithItsLotItsLabelAndItsCounters) {
  ProgramRig rig;
  std::set<std::string> serials;
  int before = 0;
  {
    StationProcess station(rig.config, rig.dir.file("station.log"));
    LineClient plc(station.linePort());
    ASSERT_EQ(plc.ask("TOK " + rig.token), "OK TOK designer");
    ASSERT_EQ(plc.ask("SEL lot.hd"), "OK SEL lot.hd");
    ASSERT_EQ(plc.ask("SET lot K9"), "OK SET lot 1");
    ASSERT_EQ(plc.ask("STA"), "OK STA");
    ASSERT_TRUE(askUntil(plc, "CNT", [](const std::string& r) { return countOf(r) >= 4; }));
    EXPECT_EQ(station.kill(SIGKILL), -1);
  }
  for (const auto& row : rig.record()) {
    serials.insert(textOf(row, "counter"));
    before = std::max(before, row.number);
  }
  ASSERT_GE(serials.size(), 4u);

  StationProcess again(rig.config, rig.dir.file("station2.log"));
  LineClient plc(again.linePort());
  ASSERT_EQ(plc.ask("TOK " + rig.token), "OK TOK designer");
  EXPECT_EQ(plc.ask("GET lot"), "OK GET lot K9");
  EXPECT_EQ(plc.ask("STS"), "OK STS idle 0 lot.hd");
  ASSERT_EQ(plc.ask("STA 3"), "OK STA");
  ASSERT_TRUE(askUntil(plc, "STS", [](const std::string& r) { return r == "OK STS idle 3 lot.hd"; }));
  // The new run's serials follow the old run's: none printed twice.
  const auto rows = rig.record();
  int newOnes = 0;
  for (const auto& row : rows) {
    if (row.run == rows.front().run) continue;
    ++newOnes;
    EXPECT_EQ(serials.count(textOf(row, "counter")), 0u) << textOf(row, "counter");
    EXPECT_EQ(textOf(row, "external"), "K9");
  }
  EXPECT_EQ(newOnes, 3);
  EXPECT_EQ(again.kill(SIGTERM), 0);
}

}  // namespace
}  // namespace mq
