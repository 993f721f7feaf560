// marquill-cli print against marquill-sim: real pseudo-terminals, the simulator checking every
// frame (it exits with status 3 when it rejected one), each of its faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using test::Json;
using test::SimProcess;

struct Printed {
  int status = 0;
  std::string out;           // everything the command printed
  std::vector<Json> events;  // its JSON lines
  std::vector<std::string> where(const std::string& event, const std::string& field) const {
    std::vector<std::string> v;
    for (const auto& e : events)
      if (e["event"] == event) v.push_back(e[field].is_string() ? e[field].get<std::string>() : e[field].dump());
    return v;
  }
  int count(const std::string& event, const std::string& kind = "", int machine = 0) const {
    int n = 0;
    for (const auto& e : events)
      if (e["event"] == event && (kind.empty() || e["kind"] == kind) && (machine == 0 || e["machine"] == machine)) ++n;
    return n;
  }
  // Index of the first event matching, or -1.
  int first(const std::function<bool(const Json&)>& match) const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (match(events[i])) return static_cast<int>(i);
    return -1;
  }
};

class PrintCli : public test::CliFixture {
 protected:
  // A label on the simulator's machines: a text and a counter from `start`, plus `more`.
  std::string label(const SimProcess& sim, int machines, int32_t start = 7, ElementList more = {}) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    ElementList l;
    l.push_back(test::textElement(r(), kKindText, "SIM", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    l.push_back(test::counterElement(r(), start, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
    for (auto& e : more) l.push_back(std::move(e));
    for (auto& e : l) test::addElement(doc, r(), std::move(e));
    doc.options.headCount = machines;
    for (int k = 0; k < machines; ++k) doc.heads[static_cast<std::size_t>(k)].port = sim.machine(k + 1).port;
    EXPECT_TRUE(doc.saveFile(p("label.hd")));
    return p("label.hd");
  }
  // Runs the command on the simulator's lines, as its MARQUILL_PORTS line says.
  Printed print(const SimProcess& sim, const std::string& hd, const std::string& args) {
    Printed out;
    ::setenv("MARQUILL_PORTS", sim.portsLine().c_str(), 1);
    auto run = test::cli("print " + hd + " --json " + args);
    ::unsetenv("MARQUILL_PORTS");
    out.status = run.status;
    out.out = run.out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') out.events.push_back(Json::parse(line));
    return out;
  }
};

TEST_F(PrintCli, TwoMachinesThreePrints) {
  SimProcess sim({"--machines", "2", "--trigger-ms", "100"});
  const std::string hd = label(sim, 2);
  Printed run = print(sim, hd, "--prints 3");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.where("printed", "print"), (std::vector<std::string>{"1", "2", "3"}));
  // Machine 2 hears its hello only after machine 1's "H" was handled.
  const int h1 = run.first([](const Json& e) { return e["event"] == "reply" && e["machine"] == 1; });
  const int hello2 = run.first([](const Json& e) { return e["event"] == "frame" && e["machine"] == 2; });
  ASSERT_GE(h1, 0);
  EXPECT_LT(h1, hello2);
  // Each machine: hello, its own parameters, data and start, more data, stop.
  for (int m : {1, 2}) {
    EXPECT_EQ(run.count("frame", "hello", m), 1) << m;
    EXPECT_EQ(run.count("frame", "params", m), 1) << m;
    EXPECT_EQ(run.count("frame", "start", m), 1) << m;
    EXPECT_GE(run.count("frame", "data", m), 3) << m;
    EXPECT_EQ(run.count("frame", "stop", m), 1) << m;
  }
  std::vector<std::string> params;
  for (const auto& e : run.events)
    if (e["event"] == "frame" && e["kind"] == "params") params.push_back(e["hex"]);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], "2455E2040000200301A000EB010121");
  EXPECT_EQ(sim.stop(), 0);  // no frame was rejected
  EXPECT_EQ(sim.events("print", 1).size(), 3u);
  EXPECT_EQ(sim.events("print", 2).size(), 3u);
}

TEST_F(PrintCli, InterruptIsStop) {
  SimProcess sim({"--trigger-ms", "100"});
  const std::string hd = label(sim, 1);
  // Ctrl-C while the machine prints on: the job's Stop, "$S0!" to the machine, exit 130.
  const std::string cmd = "MARQUILL_PORTS='" + sim.portsLine() + "' " + MARQUILL_BIN_DIR + "/marquill-cli print " + hd +
                          " --json & pid=$!; sleep 1; kill -INT $pid; wait $pid; echo exit=$?";
  auto run = test::runShell(cmd);
  EXPECT_NE(run.find("\"how\":\"stopped\""), std::string::npos) << run;
  EXPECT_NE(run.find("exit=130"), std::string::npos) << run;
  EXPECT_FALSE(sim.waitFor([](const Json& e) { return e["event"] == "frame" && e["frame"] == "stop"; }).empty());
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PrintCli, SilentMachineIsGivenUpAfterFortyOneResends) {
  SimProcess sim({"--silent"});
  const std::string hd = label(sim, 1);
  Printed run = print(sim, hd, "--prints 3");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.count("frame", "hello"), 42);  // the hello and 41 resends
  EXPECT_EQ(run.where("status", "text").back(), "the machine stopped answering: check it!");
  EXPECT_NE(run.out.find("communication lost"), std::string::npos) << run.out;
  EXPECT_EQ(sim.stop(), 0);
}

// A run's end tells what every machine confirmed, not what the job planned: a machine that never
// answers, one that joins late and one that answers late. Whatever the machines did, the lines
// "machine k: sent S, confirmed C" match the "X" the simulator sent, and the exit is 0 only when
// every machine stopped and confirmed every print of the run.
TEST_F(PrintCli, EveryMachineReportsWhatItConfirmed) {
  struct Case {
    std::vector<std::string> fault;
    bool fails;  // whatever the timing
  } cases[] = {
      {{"--silent=2"}, true},
      {{"--ignore-hello", "3@2"}, false},
      {{"--slow-ms", "300@1"}, false},
  };
  for (const Case& c : cases) {
    // Products wait for their data: what is counted here is the machines' answers, not the race
    // between the line and the data.
    std::vector<std::string> args{"--machines", "2", "--trigger-ms", "100", "--wait-for-data"};
    args.insert(args.end(), c.fault.begin(), c.fault.end());
    SimProcess sim(args);
    const std::string hd = label(sim, 2);
    Printed run = print(sim, hd, "--prints 10 --stop-wait-ms 1000");
    int made = -1, prepared = -1;
    std::array<int, 2> sent{-1, -1}, confirmed{-1, -1};
    bool allStopped = true, agree = true;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      int k = 0, s = 0, n = 0;
      if (std::sscanf(line.c_str(), "machine %d: sent %d, confirmed %d", &k, &s, &n) == 3 && k >= 1 && k <= 2) {
        sent[static_cast<std::size_t>(k - 1)] = s, confirmed[static_cast<std::size_t>(k - 1)] = n;
        allStopped = allStopped && line.find("did not answer") == std::string::npos;
      }
      std::sscanf(line.c_str(), "%d prints made, %d prepared", &made, &prepared);
    }
    sim.stop();
    for (int k = 0; k < 2; ++k) {
      const auto i = static_cast<std::size_t>(k);
      ASSERT_GE(sent[i], 0) << c.fault[0] << run.out;
      int answered = 0;  // the "X" the simulated machine sent
      for (const auto& e : sim.events("reply", k + 1)) answered += e["reply"] == "X";
      EXPECT_EQ(confirmed[i], answered) << c.fault[0] << " machine " << k + 1;
      agree = agree && sent[i] == prepared && confirmed[i] == prepared;
    }
    EXPECT_EQ(made, std::min({confirmed[0], confirmed[1], prepared})) << c.fault[0];
    EXPECT_EQ(run.status, allStopped && agree ? 0 : 1) << c.fault[0] << run.out;
    if (c.fails) {
      EXPECT_EQ(run.status, 1) << c.fault[0];
      EXPECT_EQ(sent[1], 0) << c.fault[0];
      EXPECT_NE(run.out.find("machine 2 did not answer"), std::string::npos) << run.out;
    }
  }
}

TEST_F(PrintCli, FaultsTheRunSurvives) {
  struct Case {
    std::vector<std::string> fault;
    const char* check;  // what the fault leaves in the simulator's log
  } cases[] = {
      {{"--ignore-hello", "3"}, "fault ignore-hello"},
      {{"--resend-every", "2"}, "the data sent again after"},
      {{"--garble-every", "2"}, "fault garble"},
      {{"--slow-ms", "120"}, "fault slow"},
  };
  for (const Case& c : cases) {
    // Products wait for their data: a slow line here is a fault survived, not a line that runs
    // faster than the data.
    std::vector<std::string> args{"--trigger-ms", "150", "--wait-for-data"};
    args.insert(args.end(), c.fault.begin(), c.fault.end());
    SimProcess sim(args);
    const std::string hd = label(sim, 1);
    Printed run = print(sim, hd, "--prints 3");
    EXPECT_EQ(run.status, 0) << c.fault[0] << run.out;
    EXPECT_EQ(run.where("printed", "print").size(), 3u) << c.fault[0];
    bool seen = false;
    for (const auto& e : sim.log()) seen = seen || e.dump().find(c.check) != std::string::npos;
    EXPECT_TRUE(seen) << c.fault[0];
    EXPECT_EQ(sim.stop(), 0) << c.fault[0];
  }
}

TEST_F(PrintCli, VanishedLineStopsTheRun) {
  SimProcess sim({"--trigger-ms", "100", "--vanish-after", "2"});
  const std::string hd = label(sim, 1);
  Printed run = print(sim, hd, "--prints 10");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the port was unplugged: printing stops"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the machine was disconnected: printing stops"), std::string::npos) << run.out;
  EXPECT_LE(run.where("printed", "print").size(), 2u);
  sim.stop();
}

TEST_F(PrintCli, EndRowEndsTheRunAfterThreePrints) {
  SimProcess sim({"--trigger-ms", "100"});
  ElementList more;
  const std::string rows = std::string(MARQUILL_SOURCE_DIR) + "/tests/exceldata/fixtures/ten_rows.xls";
  more.push_back(test::externalElement(r(), rows, "Sheet1", 1, 8, 10, test::kAreaOrigin + 200, test::kAreaOrigin + 4));
  const std::string hd = label(sim, 1, 7, std::move(more));
  Printed run = print(sim, hd, "");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.where("printed", "print").size(), 3u);
  EXPECT_EQ(run.where("status", "text").back(), "printing done");
  EXPECT_EQ(run.count("frame", "stop"), 1);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PrintCli, AStartAtTheEndOfTheWorkbooksDataSaysWhereItEnded) {
  SimProcess sim({"--trigger-ms", "100"});
  ElementList more;
  const std::string rows = std::string(MARQUILL_SOURCE_DIR) + "/tests/exceldata/fixtures/ten_rows.xls";
  more.push_back(test::externalElement(r(), rows, "Sheet1", 1, 8, 10, test::kAreaOrigin + 200, test::kAreaOrigin + 4));
  const std::string hd = label(sim, 1, 7, std::move(more));
  ASSERT_EQ(print(sim, hd, "").status, 0);
  // The record goes on after row 10, where the data ends: the next start says so and prints nothing.
  Printed again = print(sim, hd, "");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(again.where("printed", "print").empty());
  EXPECT_EQ(again.where("status", "text").back(), "the sheet's data is used up: row 10") << again.out;
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PrintCli, InstrumentReadingGoesIntoTheNextPrints) {
  SimProcess sim({"--trigger-ms", "150", "--instrument", "--readings", "12.50", "--reading-ms", "40"});
  ElementList more;
  auto m = test::textElement(r(), kKindMeasure, "     ", test::kAreaOrigin + 200, test::kAreaOrigin + 4);
  m->measurePort = sim.instrument(1).port;
  m->frameWidth = 5;
  more.push_back(std::move(m));
  const std::string hd = label(sim, 1, 7, std::move(more));
  Printed run = print(sim, hd, "--prints 4 --journal " + p("journal.log"));
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(p("journal.log"));
  std::vector<Json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back()["texts"][1]["kind"], "measure");
  EXPECT_EQ(lines.back()["texts"][1]["text"], "12.50");
  EXPECT_EQ(sim.stop(), 0);
}

// A label's variable field takes its value from --field; a run whose field has none is refused
// before any machine hears of it, naming the field.
TEST_F(PrintCli, AFieldTakesItsValueFromTheCommandLine) {
  SimProcess sim({"--trigger-ms", "60"});
  ElementList more;
  more.push_back(test::externalElement(r(), "field:lot", "", 1, 1, 1, test::kAreaOrigin + 200, test::kAreaOrigin + 4));
  const std::string hd = label(sim, 1, 7, std::move(more));
  Printed refused = print(sim, hd, "--prints 2");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("the label prints the field lot, which has no value: --field lot=VALUE"), std::string::npos)
      << refused.out;
  EXPECT_EQ(refused.count("frame"), 0);
  EXPECT_EQ(print(sim, hd, "--prints 2 --field lot").status, 2);
  Printed run = print(sim, hd, "--prints 2 --field lot=L2027-01 --journal " + p("journal.log"));
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(p("journal.log"));
  std::vector<std::string> lots;
  for (std::string l; std::getline(in, l);) lots.push_back(Json::parse(l)["texts"][1]["text"]);
  EXPECT_EQ(lots, (std::vector<std::string>{"L2027-01", "L2027-01"}));
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PrintCli, JournalAndSaveBackContinueTheSerials) {
  SimProcess sim({"--trigger-ms", "100"});
  const std::string hd = label(sim, 1, 7);
  const std::string journal = p("journal.log");
  ASSERT_EQ(print(sim, hd, "--prints 3 --save-back --journal " + journal).status, 0);
  ASSERT_EQ(print(sim, hd, "--prints 2 --save-back --journal " + journal).status, 0);
  std::ifstream in(journal);
  std::vector<std::string> serials;
  for (std::string l; std::getline(in, l);) serials.push_back(Json::parse(l)["texts"][0]["text"]);
  // Every print prepared is in the journal, each serial once: the second run goes on.
  EXPECT_EQ(serials, (std::vector<std::string>{"000007", "000008", "000009", "000010", "000011"}));
  // Without --save-back the document stays as it is.
  const auto saved = readFile(hd, 1 << 20);
  ASSERT_EQ(print(sim, hd, "--prints 1").status, 0);
  EXPECT_EQ(readFile(hd, 1 << 20), saved);
  EXPECT_EQ(sim.stop(), 0);
}


// An operator outside the group that owns serial devices is told so, by the print run and by the
// font download alike. As root the command runs as "nobody" (the simulator's pseudo-terminal is
// root's, mode 0620); as anyone else the terminal is made unreadable to its owner.
TEST_F(PrintCli, APortTheUserMayNotOpenNamesTheDialoutGroup) {
  struct Case {
    const char* what;
    std::string args;
    const char* generic;  // the message for any other failure, not shown here
  } cases[] = {
      {"print", "print LABEL --prints 1", "the port is not open: this cannot be done"},
      {"download", "download LABEL --english", "串口占用！"},
  };
  SimProcess sim({});
  const std::string hd = label(sim, 1);
  const bool root = ::geteuid() == 0;
  if (root && ::access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "setpriv (util-linux) is needed to run as nobody";
  }
  if (!root) {
    ASSERT_EQ(::chmod(sim.machine(1).pty.c_str(), 0), 0);
  }
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  // The job store opens before any port: one the runner may write.
  const fs::path state = dir / "state-of-anyone";
  fs::create_directories(state);
  fs::permissions(state, fs::perms::all);
  ASSERT_EQ(test::cli("store init sqlite:" + (state / "marquill.db").string()).status, 0);
  fs::permissions(state / "marquill.db", fs::perms::all);
  for (const Case& c : cases) {
    std::string args = c.args;
    args.replace(args.find("LABEL"), 5, hd);
    const std::string env = "MARQUILL_PORTS=" + sim.portsLine() + " MARQUILL_CONFIG_DIR=" + dir.string() +
                            " MARQUILL_STORE=sqlite:" + (state / "marquill.db").string() +
                            (root ? " setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
    auto run = test::cli(args, env);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.out.find("no permission to open the serial port: add the user to the serial ports' group (dialout)"), std::string::npos)
        << c.what << "\n" << run.out;
    EXPECT_EQ(run.out.find(c.generic), std::string::npos) << c.what << "\n" << run.out;
  }
  sim.stop();
}

}  // namespace
}  // namespace mq
