// marquill-cli print with its job store, on marquill-sim: a run that is killed, stopped by a signal
// or loses its reader leaves a record from which the next run goes on without printing a value
// twice; a journal or store that cannot be written stops the run before the next frame.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/Png.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/Decode.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"
#include "tests/support/PrivatePostgres.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using test::Json;
using test::SimProcess;

class StoreCli : public test::CliFixture {
 protected:
  std::string store() const { return "sqlite:" + p("store.db"); }
  // A store named on the command line is one that exists.
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(test::cli("store init " + store()).status, 0);
  }

  // A label whose barcode carries "LOT" and a counter from `start`, so every print the simulator
  // saves says which value it got.
  std::string label(const SimProcess& sim, const std::string& name, int32_t start = 1) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    ElementList l;
    l.push_back(test::textElement(r(), kKindText, "S", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    test::addBarcode(l, r(), start, 999999, test::kAreaOrigin + 60, test::kAreaOrigin + 4);
    for (auto& e : l) test::addElement(doc, r(), std::move(e));
    doc.options.headCount = 1;
    doc.heads[0].port = sim.machine(1).port;
    EXPECT_TRUE(doc.saveFile(p(name)));
    return p(name);
  }
  std::string env(const SimProcess& sim) const { return "MARQUILL_PORTS=\"" + sim.portsLine() + "\""; }
  std::string bin() const { return std::string(MARQUILL_BIN_DIR) + "/marquill-cli"; }

  // The record of one document: print state by the caption's value. Prints withdrawn (held by the
  // machine at its stop, never printed) are left out, their values counted in `withdrawn`.
  std::map<int, int> withdrawn;
  std::map<int, std::string> record(const std::string& hd) {
    withdrawn.clear();
    auto r = test::cliStdout("report --json --store " + store() + " --document " + hd);
    EXPECT_EQ(r.status, 0);
    std::map<int, std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      // A repeat (a product that carried a print's values again) is no print of its own.
      if (std::any_of(j["texts"].begin(), j["texts"].end(), [](const Json& t) { return t["kind"] == "due"; })) continue;
      for (const auto& t : j["texts"])
        if (t["kind"] == "caption") {
          const std::string v = t["text"];
          if (j["state"] == "withdrawn") {
            ++withdrawn[std::stoi(v.substr(3))];
            continue;
          }
          EXPECT_EQ(out.count(std::stoi(v.substr(3))), 0u) << "a value recorded twice: " << v;
          out[std::stoi(v.substr(3))] = j["state"];
        }
    }
    return out;
  }
  // The values of every print the simulator saved, read back from its barcodes.
  static std::vector<int> printedValues(const std::string& folder) {
    std::vector<int> values;
    for (const auto& f : fs::directory_iterator(folder)) {
      ColorBitmap image;
      if (f.path().extension() != ".png" || !readPng(f.path().string(), image)) continue;
      const std::string text = test::decode(image, 2);
      EXPECT_EQ(text.rfind("LOT", 0), 0u) << f.path() << " reads \"" << text << "\"";
      if (text.size() > 3) values.push_back(std::stoi(text.substr(3)));
    }
    return values;
  }
};

TEST_F(StoreCli, KilledAtAnyMomentTheNextRunPrintsNoValueTwiceAndListsEveryGapAsUncertain) {
  const fs::path saved = dir / "prints";
  fs::create_directories(saved);
  // Four products a second, each waiting for its data: the record is checked here, not the race
  // between the line and the data (a busy machine would otherwise have products print old data).
  SimProcess sim({"--trigger-ms", "250", "--wait-for-data", "--save", saved.string()});
  const std::string hd = label(sim, "killed.hd");
  // Twenty kill -9 at moments spread over a run (fixed, so a failure can be run again as it was).
  const int delaysMs[] = {700, 1900, 240, 2600, 1200, 120, 2100, 1560, 500, 2900, 60, 1960, 900, 2500, 1400, 3000, 360, 1700, 1040, 2450};
  for (int ms : delaysMs) {
    const std::string cmd = env(sim) + " " + bin() + " print " + hd + " --prints 60 --store " + store() +
                            " >/dev/null 2>&1 & pid=$!; sleep " + std::to_string(ms / 1000.0) +
                            "; kill -9 $pid; wait $pid; echo exit=$?";
    EXPECT_NE(test::runShell(cmd).find("exit=137"), std::string::npos) << "the run ended before its kill at " << ms << " ms";
  }
  auto last = test::cli("print " + hd + " --prints 5 --store " + store(), env(sim));
  ASSERT_EQ(last.status, 0) << last.out;
  EXPECT_NE(last.out.find("uncertain"), std::string::npos) << last.out;
  // A kill in the middle of a frame leaves the machine the part that had left, which it drops when
  // the line closes or falls quiet: whether a kill lands there is the machine's timing. Any other
  // rejected frame is a fault.
  const int simStatus = sim.stop();
  const auto rejected = sim.events("reject");
  for (const Json& e : rejected) {
    const std::string why = e.value("reason", "");
    EXPECT_TRUE(why.rfind("the line closed after", 0) == 0 || why.rfind("incomplete ", 0) == 0) << e.dump();
  }
  EXPECT_EQ(simStatus, rejected.empty() ? 0 : 3);
  // A machine that got no new data in time prints the last again: that would be the line's
  // fault, not the record's, and would make the check below mean nothing.
  int stale = 0;
  for (const auto& e : sim.events("print")) stale += e.value("stale", false);
  EXPECT_EQ(stale, 0);

  const std::vector<int> printed = printedValues(saved.string());
  const std::map<int, std::string> rec = record(hd);
  ASSERT_GE(printed.size(), 20u);
  std::set<int> once;
  for (int v : printed) EXPECT_TRUE(once.insert(v).second) << "LOT" << v << " was printed twice";
  // Every value the machine printed is in the record, and every value it did not print (up to the
  // last one) is there as uncertain: sent, never confirmed.
  const int top = *once.rbegin();
  int uncertain = 0;
  for (int v = 1; v <= top; ++v) {
    auto it = rec.find(v);
    ASSERT_NE(it, rec.end()) << "LOT" << v << " is missing from the record";
    if (!once.count(v)) {
      EXPECT_EQ(it->second, "uncertain") << "LOT" << v << " was not printed";
    } else {
      EXPECT_NE(it->second, "sent") << "LOT" << v;
    }
    uncertain += it->second == "uncertain";
  }
  EXPECT_GT(uncertain, 0);
  for (const auto& [v, state] : rec) EXPECT_NE(state, "sent") << "LOT" << v << ": every run has ended";
}

// Ctrl-C while the machine holds the next print's data: the machine answers "S" and never "X", so
// that print was not made. It is withdrawn, not uncertain, and the next run prints its values
// first: no gap, no false alarm.
TEST_F(StoreCli, AStopWithdrawsThePrintTheMachineHeldAndTheNextRunPrintsItsValuesFirst) {
  const fs::path saved = dir / "prints";
  fs::create_directories(saved);
  // Every product waits for its data: the record is checked here, not the race with the line.
  SimProcess sim({"--trigger-ms", "400", "--wait-for-data", "--save", saved.string()});
  const std::string hd = label(sim, "withdrawn.hd");
  for (int round = 1; round <= 3; ++round) {
    // Interrupted once the machine has taken the data of a third print in this run: it has made
    // two and holds the third for the next product, a trigger period away.
    const std::string cmd = env(sim) + " " + bin() + " print " + hd + " --store " + store() + " 2>" + p("err.txt") +
                            " >/dev/null & pid=$!; while [ $(grep -c '\"frame\":\"data\"' " + sim.logPath() +
                            ") -lt " + std::to_string(3 * round) + " ]; do sleep 0.02; done; kill -INT $pid; wait $pid; echo exit=$?";
    EXPECT_NE(test::runShell(cmd).find("exit=130"), std::string::npos) << round;
    const std::string err = test::readAll(p("err.txt"));
    EXPECT_EQ(err.find("uncertain"), std::string::npos) << round << ": " << err;
  }
  auto last = test::cli("print " + hd + " --prints 2 --store " + store(), env(sim));
  ASSERT_EQ(last.status, 0) << last.out;
  EXPECT_EQ(last.out.find("uncertain"), std::string::npos) << last.out;
  EXPECT_EQ(sim.stop(), 0);

  std::vector<int> printed = printedValues(saved.string());
  std::sort(printed.begin(), printed.end());
  const std::map<int, std::string> rec = record(hd);
  // The machine printed 1, 2, 3, ... each once, and the record holds exactly those as printed.
  ASSERT_GE(printed.size(), 8u);
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i], static_cast<int>(i) + 1);
  ASSERT_EQ(rec.size(), printed.size());
  for (const auto& [v, state] : rec) EXPECT_EQ(state, "printed") << "LOT" << v;
  // The prints held at the stops were withdrawn and printed by the next run.
  EXPECT_FALSE(withdrawn.empty()) << test::cliStdout("report --store " + store()).out << test::readAll(p("err.txt"));
  for (const auto& [v, times] : withdrawn) EXPECT_EQ(rec.count(v), 1u) << "LOT" << v << " withdrawn and never printed";
}

// The data stops coming while the line runs on: another program holds the store's write lock, so
// the next print's record waits and its data is not sent. The machine prints its last data again
// on the next products; each such "X" (no new data since the last one) is a repeat in the record,
// uncertain with the values it carried again and those that were due, and the second in a row
// stops the run with the speed the data can serve. What this tolerates: when the lock catches the
// run is up to the load on the machine, so which print repeats is not fixed; and when the data of
// a print left just while the machine printed the one before again (a slow program), that print
// is taken as made and the repeats after it are named by it: at most one print, recorded printed
// though never printed, whose repeats the machine made with the print before it.
TEST_F(StoreCli, DataThatStopsComingIsRecordedAsRepeatsAndTwoInARowStopTheRun) {
  const fs::path saved = dir / "prints";
  fs::create_directories(saved);
  SimProcess sim({"--trigger-ms", "150", "--save", saved.string()}, test::Products::OnTrigger);
  const std::string hd = label(sim, "stalled.hd");
  ASSERT_EQ(test::cli("pool list --store " + store()).status, 0);  // the store made before the run
  const std::string lock = "python3 -c 'import sqlite3, time; c = sqlite3.connect(\"" + p("store.db") +
                           "\", isolation_level=None); c.execute(\"BEGIN IMMEDIATE\"); time.sleep(2); c.execute(\"COMMIT\")'";
  const std::string cmd = env(sim) + " " + bin() + " print " + hd + " --prints 40 --store-deadline-ms 8000 --store " + store() +
                          " >" + p("out.txt") + " 2>&1 & pid=$!; while [ $(grep -c '\"event\":\"print\"' " + sim.logPath() +
                          ") -lt 2 ]; do sleep 0.02; done; " + lock + "; wait $pid; echo exit=$?";
  EXPECT_NE(test::runShell(cmd).find("exit=1"), std::string::npos);
  const std::string out = test::readAll(p("out.txt"));
  EXPECT_NE(out.find("the line runs faster than the data"), std::string::npos) << out;
  EXPECT_NE(out.find("line faster than data"), std::string::npos) << out;
  EXPECT_EQ(sim.stop(), 0);

  std::map<int, int> times;  // how often the machine printed each value
  for (int v : printedValues(saved.string())) ++times[v];
  std::set<int> neverPrinted;  // recorded as printed, not one of the machine's prints
  for (const auto& [v, state] : record(hd)) {
    EXPECT_NE(state, "sent") << "LOT" << v;
    if (state == "printed" && times[v] == 0) neverPrinted.insert(v);
  }
  EXPECT_LE(neverPrinted.size(), 1u) << "more than the one print a frame leaving during a print can shift";
  std::istringstream lines(out);
  int repeats = 0;
  for (std::string line; std::getline(lines, line);) {
    int number = 0, machine = 0, due = 0;
    if (std::sscanf(line.c_str(), "  print %d again on machine %d, where print %d was due", &number, &machine, &due) != 3)
      continue;
    ++repeats;
    EXPECT_EQ(due, number + 1) << line;
    const auto lot = line.find(": LOT");
    ASSERT_NE(lot, std::string::npos) << line;
    int value = std::stoi(line.substr(lot + 5));
    if (neverPrinted.count(value)) --value;  // the shifted print: the machine repeated the one before
    EXPECT_GE(times[value], 2) << "a repeat of a value the machine printed once: " << line;
  }
  EXPECT_GE(repeats, 2) << out;
  // The report names each repeat's machine and the print that was due, as the run's end did.
  const auto report = test::cli("report --json --state uncertain --document " + hd + " --store " + store());
  int listed = 0;
  for (std::size_t at = 0; (at = report.out.find("\"repeat\":{\"machine\":1,\"due\":", at)) != std::string::npos; ++at)
    ++listed;
  EXPECT_EQ(listed, repeats) << report.out;
}

TEST_F(StoreCli, HangUpInterruptTerminateAndAClosedOutputEachEndARunAsStop) {
  struct Case {
    const char* name;
    const char* how;  // how the run is ended, given $pid of a run in the background
  } cases[] = {
      {"INT", "kill -INT"},
      {"TERM", "kill -TERM"},
      {"HUP", "kill -HUP"},
      {"PIPE", nullptr},  // its reader (head) goes away
  };
  for (const Case& c : cases) {
    SimProcess sim({"--trigger-ms", "60"});
    const std::string hd = label(sim, std::string("sig-") + c.name + ".hd");
    const std::string print = env(sim) + " " + bin() + " print " + hd + " --json --store " + store();
    const std::string cmd =
        c.how ? print + " >/dev/null 2>" + p("err.txt") + " & pid=$!; sleep 1; " + c.how + " $pid; wait $pid; echo exit=$?"
              : "bash -c '" + print + " 2>" + p("err.txt") + " | head -n 40 >/dev/null; echo exit=${PIPESTATUS[0]}'";
    const std::string out = test::runShell(cmd);
    EXPECT_NE(out.find("exit=130"), std::string::npos) << c.name << ": " << out << test::readAll(p("err.txt"));
    EXPECT_FALSE(sim.waitFor([](const Json& e) { return e["event"] == "frame" && e["frame"] == "stop"; }).empty())
        << c.name << ": the machine was not stopped";
    EXPECT_EQ(sim.stop(), 0) << c.name;
    const auto rec = record(hd);
    ASSERT_FALSE(rec.empty()) << c.name;
    int unconfirmed = 0;
    for (const auto& [v, state] : rec) {
      EXPECT_NE(state, "sent") << c.name << ": the run was not ended in the record";
      unconfirmed += state == "uncertain";
    }
    // What the run did not see confirmed it names in its last words, by value.
    const std::string err = test::readAll(p("err.txt"));
    if (unconfirmed) {
      EXPECT_NE(err.find("uncertain, sent and never confirmed"), std::string::npos) << c.name << err;
    }
  }
}

// Only the default store is made on first use; any other must be there (store init makes it), and
// reading never makes one.
TEST_F(StoreCli, AStoreThatIsNotThereIsMadeOnlyWhereItBelongs) {
  SimProcess sim({});
  const std::string hd = label(sim, "missing.hd");
  const std::string missing = "sqlite:" + p("unmounted/share/store.db");
  std::ofstream(p("codes.txt")) << "C1\nC2\n";
  for (const std::string& args : {"report --store " + missing, "pool status gs1 --store " + missing,
                                  "pool import gs1 " + p("codes.txt") + " --store " + missing,
                                  "print " + hd + " --prints 1 --store " + missing}) {
    auto run = test::cli(args, env(sim) + " MARQUILL_STORE=");
    EXPECT_EQ(run.status, 1) << args << "\n" << run.out;
    EXPECT_NE(run.out.find("no such store"), std::string::npos) << args << "\n" << run.out;
  }
  // The same through the environment; and nothing was sent to the machine.
  EXPECT_EQ(test::cli("print " + hd + " --prints 1", env(sim) + " MARQUILL_STORE=" + missing).status, 1);
  EXPECT_FALSE(fs::exists(p("unmounted")));
  EXPECT_TRUE(sim.events("frame").empty());
  // The default store is made by the first import, its folder and file the user's alone.
  auto imported = test::cli("pool import gs1 " + p("codes.txt"));
  EXPECT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(fs::status(dir / "marquill").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir / "marquill" / "marquill.db").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::cli("pool status gs1").status, 0);
  sim.stop();
}

// A code too long for the label is refused before its print goes out, naming it; the prints before
// it are made and recorded, the code and those after it stay free.
TEST_F(StoreCli, APoolCodeThatDoesNotFitTheLabelIsRefusedBeforeItsPrint) {
  SimProcess sim({"--trigger-ms", "40", "--wait-for-data"});
  CMarquillDoc& doc = app->document();
  doc.newDocument();
  test::addElement(doc, r(), test::externalElement(r(), "pool:gs1", "", 1, 1, 1, test::kAreaOrigin + 4, test::kAreaOrigin + 4));
  doc.options.headCount = 1;
  doc.heads[0].port = sim.machine(1).port;
  ASSERT_TRUE(doc.saveFile(p("pool.hd")));
  const std::string tooLong(64, '7');
  std::ofstream(p("codes.txt")) << "0104012345\n" << tooLong << "\n0104012347\n";
  ASSERT_EQ(test::cli("pool import gs1 " + p("codes.txt") + " --store " + store()).status, 0);
  auto run = test::cli("print " + p("pool.hd") + " --prints 3 --store " + store(), env(sim));
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("the code \"" + tooLong + "\" of the pool gs1 reaches past the label's edge"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("code refused"), std::string::npos) << run.out;
  auto status = test::cliStdout("pool status gs1 --json --store " + store());
  const Json j = Json::parse(status.out);
  EXPECT_EQ(j["printed"], 1) << status.out;
  EXPECT_EQ(j["free"], 2) << status.out;
  EXPECT_EQ(sim.events("print").size(), 1u);
  sim.stop();
}

// The dots command shows what the next start sends: the record's continuation and the pool's next
// code, none taken; the print the machine then makes is that one.
TEST_F(StoreCli, DotsShowTheNextPrintTheRecordWouldSend) {
  const fs::path saved = dir / "prints";
  fs::create_directories(saved);
  SimProcess sim({"--trigger-ms", "100", "--save", saved.string()});
  const std::string hd = label(sim, "next.hd", 1);
  {
    CMarquillDoc& doc = app->document();
    ASSERT_TRUE(doc.openFile(hd));
    test::addElement(doc, r(), test::externalElement(r(), "pool:lot", "", 1, 1, 1, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
    ASSERT_TRUE(doc.saveFile(hd));
  }
  std::ofstream(p("codes.txt")) << "A1\nA2\nA3\nA4\nA5\n";
  ASSERT_EQ(test::cli("pool import lot " + p("codes.txt") + " --store " + store()).status, 0);
  auto texts = [&](const std::string& args) {
    auto r = test::cliStdout("dots " + hd + " -o " + p("dots") + " --json --store " + store() + args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      // What each print changed, the barcode aside (it carries its caption's text).
      for (const auto& c : j["changed"])
        if (c["kind"] != "barcode") out.push_back(c["text"]);
    }
    return out;
  };
  EXPECT_EQ(texts(" --prints 2"), (std::vector<std::string>{"A1", "LOT000002", "A2"}));
  ASSERT_EQ(test::cli("print " + hd + " --prints 3 --store " + store(), env(sim)).status, 0);
  EXPECT_EQ(texts(" --prints 2"), (std::vector<std::string>{"LOT000004", "A4", "LOT000005", "A5"}));
  EXPECT_EQ(texts(" --prints 2 --document-values"), (std::vector<std::string>{"LOT000002"}));
  // Nothing was taken by looking.
  EXPECT_NE(test::cliStdout("pool status lot --store " + store()).out.find("2 free"), std::string::npos);
  ASSERT_EQ(test::cli("print " + hd + " --prints 1 --store " + store(), env(sim)).status, 0);
  std::vector<int> printed = printedValues(saved.string());
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(sim.stop(), 0);
}

// A pool that runs dry ends the run as a fault the operator is told of, not as a finished job.
TEST_F(StoreCli, APoolThatRunsDryEndsTheRunSayingSo) {
  SimProcess sim({"--trigger-ms", "60"});
  CMarquillDoc& doc = app->document();
  doc.newDocument();
  test::addElement(doc, r(), test::externalElement(r(), "pool:gs1", "", 1, 1, 1, test::kAreaOrigin + 4, test::kAreaOrigin + 4));
  doc.heads[0].port = sim.machine(1).port;
  ASSERT_TRUE(doc.saveFile(p("pool.hd")));
  std::ofstream(p("codes.txt")) << "0104012341\n0104012342\n0104012343\n";
  ASSERT_EQ(test::cli("pool import gs1 " + p("codes.txt") + " --store " + store()).status, 0);
  for (const int made : {3, 0}) {
    auto run = test::cli("print " + p("pool.hd") + " --prints 10 --store " + store(), env(sim));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("the code pool gs1 is used up"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("printing done"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(std::to_string(made) + " prints made"), std::string::npos) << run.out;
  }
  EXPECT_EQ(sim.events("print").size(), 3u);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(StoreCli, ALabelGoesOnHoweverItIsReachedAndNeverPrintsAValueAgainUnlessToldTo) {
  const fs::path saved = dir / "prints";
  fs::create_directories(saved);
  // Products far enough apart that a busy machine has the next data before the next product.
  SimProcess sim({"--trigger-ms", "200", "--save", saved.string()});
  const std::string hd = label(sim, "label.hd", 1);
  const std::string kept = test::readAll(hd);  // a copy put away, as a plant keeps its templates
  auto print = [&](const std::string& file, int prints, const std::string& more = "") {
    return test::cli("print " + file + " --prints " + std::to_string(prints) + " --store " + store() + more, env(sim));
  };
  // The values the record holds for the label, whatever file printed them.
  auto values = [&] {
    std::vector<int> out;
    auto r = test::cliStdout("report --json --store " + store());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      for (const auto& t : j["texts"])
        if (t["kind"] == "caption") out.push_back(std::stoi(t["text"].get<std::string>().substr(3)));
    }
    return out;
  };

  ASSERT_EQ(print(hd, 3).status, 0);
  // A hard link, a copy, the label with a text put in front of the others, the copy put away put
  // back: each one goes on where the label is.
  fs::create_hard_link(hd, p("link.hd"));
  fs::copy_file(hd, p("copy.hd"));
  struct Step {
    const char* what;
    std::function<std::string()> file;
  } steps[] = {
      {"a hard link", [&] { return p("link.hd"); }},
      {"a copy", [&] { return p("copy.hd"); }},
      {"a layout edit",
       [&] {
         CMarquillDoc& doc = app->document();
         EXPECT_TRUE(doc.openFile(hd));
         auto text = test::textElement(r(), kKindText, "NEW", test::kAreaOrigin + 4, test::kAreaOrigin + 40, -20);
         doc.displayList.insert(doc.displayList.begin(), CText::clone(*text, r()));
         doc.printList.insert(doc.printList.begin(), std::move(text));
         EXPECT_TRUE(doc.saveFile(hd));
         return hd;
       }},
      {"the copy put away, put back",
       [&] {
         std::ofstream(hd, std::ios::binary | std::ios::trunc) << kept;
         return hd;
       }},
  };
  int expected = 3;
  for (const Step& step : steps) {
    const std::string file = step.file();
    auto run = print(file, 2);
    ASSERT_EQ(run.status, 0) << step.what << run.out;
    expected += 2;
    EXPECT_EQ(values().back(), expected) << step.what;
  }

  // The counter set to 100 on purpose goes on from there; the old copy put back over it would
  // print 1 again: refused, with the value named, until the operator says so.
  {
    CMarquillDoc& doc = app->document();
    ASSERT_TRUE(doc.openFile(hd));
    for (ElementList* list : {&doc.printList, &doc.displayList})
      for (auto& e : *list)
        if (e->kind == kKindCaption) e->partValue[1] = 100;
    ASSERT_TRUE(doc.saveFile(hd));
  }
  auto jump = print(hd, 2);
  ASSERT_EQ(jump.status, 0) << jump.out;
  EXPECT_NE(jump.out.find("set anew"), std::string::npos) << jump.out;
  std::ofstream(hd, std::ios::binary | std::ios::trunc) << kept;
  auto refused = print(hd, 2);
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("would print again what this label printed before: 000001"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("--restart-counters"), std::string::npos) << refused.out;
  // Up to here no value went to a product twice: read back from the prints themselves.
  std::vector<int> printed = printedValues(saved.string());
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100, 101}));
  EXPECT_EQ(values().size(), 13u);

  auto again = print(hd, 1, " --restart-counters");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("on purpose: the record notes it"), std::string::npos) << again.out;
  EXPECT_EQ(printedValues(saved.string()).size(), 14u);
  EXPECT_EQ(values().back(), 1);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(StoreCli, ASecondProgramOnTheSameLabelIsRefusedAndOneKilledIsSettledByTheNextRunOfAnyLabel) {
  // A product every two seconds: once the first is made and the second print's data is on the
  // machine, that print waits for its product while the second program is tried and the first killed.
  SimProcess sim({"--machines", "2", "--heads", "1", "--trigger-ms", "2000"});
  const std::string hd = label(sim, "shared.hd");
  // The same label on the other machine: a copy with its head on the second port.
  fs::copy_file(hd, p("other.hd"));
  {
    CMarquillDoc& doc = app->document();
    ASSERT_TRUE(doc.openFile(p("other.hd")));
    doc.heads[0].port = sim.machine(2).port;
    ASSERT_TRUE(doc.saveFile(p("other.hd")));
  }
  const std::string log = sim.logPath();
  const std::string first = env(sim) + " " + bin() + " print " + hd + " --prints 1000 --station st1 --store " + store() +
                            " >" + p("first.txt") + " 2>&1 & pid=$!; until [ $(grep -c '\"frame\":\"data\"' " + log +
                            ") -ge 2 ]; do sleep 0.05; done; ";
  const std::string second = env(sim) + " " + bin() + " print " + p("other.hd") + " --prints 5 --station st2 --store " +
                             store() + " >" + p("second.txt") + " 2>&1; echo second=$?; ";
  const std::string out = test::runShell(first + second + "kill -9 $pid; wait $pid; echo first=$?");
  EXPECT_NE(out.find("second=1"), std::string::npos) << out << test::readAll(p("second.txt"));
  EXPECT_NE(out.find("first=137"), std::string::npos) << out;
  EXPECT_NE(test::readAll(p("second.txt")).find("station st1 prints this label now"), std::string::npos)
      << test::readAll(p("second.txt"));
  for (const auto& e : sim.events("print")) EXPECT_EQ(e.value("machine", 1), 1) << "the second machine printed";

  // The killed run's prints read as sent until a program opens the store to print: any label.
  CMarquillDoc& doc = app->document();
  doc.newDocument();
  test::addElement(doc, r(), test::textElement(r(), kKindText, "X", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
  doc.heads[0].port = sim.machine(2).port;
  ASSERT_TRUE(doc.saveFile(p("plain.hd")));
  ASSERT_EQ(test::cli("print " + p("plain.hd") + " --prints 1 --station st2 --store " + store(), env(sim)).status, 0);
  auto uncertain = test::cliStdout("report --json --state uncertain --store " + store());
  ASSERT_EQ(uncertain.status, 0);
  EXPECT_NE(uncertain.out.find("\"station\":\"st1\""), std::string::npos)
      << uncertain.out << test::cliStdout("report --json --store " + store()).out;
  // And the label prints on: from where the killed run left it.
  auto next = test::cli("print " + p("other.hd") + " --prints 1 --station st2 --store " + store(), env(sim));
  EXPECT_EQ(next.status, 0) << next.out;
  EXPECT_NE(next.out.find("uncertain, not checked yet"), std::string::npos) << next.out;
  // Checked on the line: the products did not get them. From then on they are not open.
  std::istringstream lines(uncertain.out);
  for (std::string line; std::getline(lines, line);) {
    const Json j = Json::parse(line);
    auto r = test::cli("report --resolve " + std::to_string(j["id"].get<int64_t>()) + " --as not-printed --store " + store());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("not printed"), std::string::npos) << r.out;
  }
  EXPECT_EQ(test::cliStdout("report --json --state uncertain --store " + store()).out, "");
  auto again = test::cli("report --resolve 1 --as printed --store " + store());
  EXPECT_EQ(again.status, 1) << "print 1 was printed, not uncertain: " << again.out;
  auto last = test::cli("print " + p("other.hd") + " --prints 1 --station st2 --store " + store(), env(sim));
  EXPECT_EQ(last.status, 0) << last.out;
  EXPECT_EQ(last.out.find("uncertain, not checked yet"), std::string::npos) << last.out;
  EXPECT_EQ(sim.stop(), 0);
}

// A small file system of the test's own that fills up: SQLite's store or the journal on it.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills the file system up to `room` bytes.
  void leave(std::size_t room) {
    const auto space = fs::space(at_);
    std::ofstream f(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (std::uintmax_t n = 0; n + room + 4096 <= space.available; n += 4096) f.write(block.data(), 4096);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST_F(StoreCli, AFullDiskStopsTheRunBeforeTheNextFrameWithTheReason) {
  struct Case {
    const char* what;
    bool storeOnDisk;
    const char* reason;
  } cases[] = {
      {"journal", false, "the journal cannot be written: No space left on device"},
      {"store", true, "the job store cannot record print"},
  };
  for (const Case& c : cases) {
    FullDisk disk(dir / c.what);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): the full-disk case is not run";
    SimProcess sim({"--trigger-ms", "40"});
    const std::string hd = label(sim, std::string("full-") + c.what + ".hd");
    const std::string url = c.storeOnDisk ? "sqlite:" + (dir / c.what / "store.db").string() : store();
    const std::string journal = (dir / c.what / "journal.log").string();
    ASSERT_EQ(test::cli("store init " + url).status, 0);  // the store made while there is room
    disk.leave(c.storeOnDisk ? 256 * 1024 : 8 * 1024);
    auto run = test::cli("print " + hd + " --json --prints 400 --store " + url + (c.storeOnDisk ? "" : " --journal " + journal),
                         env(sim));
    EXPECT_EQ(run.status, 1) << c.what << run.out;
    EXPECT_NE(run.out.find(c.reason), std::string::npos) << c.what << run.out;
    // The write that finds the disk full is the next print's record, or the last one's "printed":
    // either way the run stops before another frame goes out.
    const bool recordRefused = run.out.find("\"how\":\"record failed\"") != std::string::npos;
    const bool printedRefused = run.out.find("as printed: ") != std::string::npos &&
                                run.out.find("\"how\":\"stopped\"") != std::string::npos;
    EXPECT_TRUE(recordRefused || printedRefused) << c.what;
    // Every print that went to the machine is in the record (and the journal), none after.
    int sent = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"prepared\"") != std::string::npos) ++sent;
    EXPECT_GT(sent, 0) << c.what;
    EXPECT_EQ(sim.stop(), 0) << c.what;
    const auto dataFrames = sim.events("frame");
    int data = 0;
    for (const auto& e : dataFrames) data += e["frame"] == "data";
    EXPECT_LE(data, sent) << c.what << ": a frame went out that nothing recorded";
    fs::remove(dir / c.what / "filler");
    if (c.storeOnDisk) {
      const auto rec = test::cliStdout("report --json --store " + url + " --document " + hd);
      EXPECT_EQ(std::count(rec.out.begin(), rec.out.end(), '\n'), sent) << c.what << rec.out;
    } else {
      const std::string text = test::readAll(journal);
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), sent) << c.what;
      EXPECT_TRUE(text.empty() || text.back() == '\n') << "a torn line was left in the journal";
    }
  }
}

// Stations printing from one PostgreSQL pool at once, each its own program on its own machine, one
// of them killed: no code goes to two prints, and every code is printed, uncertain or still free.
TEST_F(StoreCli, StationsPrintingFromOnePostgresqlPoolAtOnceNeverPrintACodeTwice) {
  if (!test::PrivatePostgres::missing().empty()) GTEST_SKIP() << test::PrivatePostgres::missing();
  test::PrivatePostgres server;
  ASSERT_TRUE(server.ok()) << "the private PostgreSQL did not start; see " << server.log();
  for (int stations : {2, 4}) {
    const std::string url = server.newDatabase("plant" + std::to_string(stations));
    {
      std::ofstream codes(p("codes.txt"));
      for (int i = 0; i < 500; ++i) codes << "0104012345" << 100000 + i << "\n";
    }
    ASSERT_EQ(test::cli("store init '" + url + "'").status, 0);
    auto imported = test::cliStdout("pool import gs1 " + p("codes.txt") + " --store '" + url + "'");
    ASSERT_NE(imported.out.find("imported 500, refused 0 as duplicates"), std::string::npos) << imported.out;

    SimProcess sim({"--machines", std::to_string(stations), "--heads", "1", "--trigger-ms", "250", "--wait-for-data"});
    std::string cmd;
    for (int k = 1; k <= stations; ++k) {
      CMarquillDoc& doc = app->document();
      doc.newDocument();
      test::addElement(doc, r(), test::externalElement(r(), "pool:gs1", "", 1, 1, 1, test::kAreaOrigin + 4, test::kAreaOrigin + 4));
      doc.options.headCount = 1;
      doc.heads[0].port = sim.machine(k).port;
      const std::string hd = p("station" + std::to_string(k) + ".hd");
      ASSERT_TRUE(doc.saveFile(hd));
      cmd += env(sim) + " " + bin() + " print " + hd + " --prints 30 --store '" + url + "' --station st" + std::to_string(k) +
             " >" + p("out" + std::to_string(k) + ".txt") + " 2>&1 & pid" + std::to_string(k) + "=$!; ";
    }
    // The last station dies while the others make their 30 prints.
    cmd += "sleep 1.5; kill -9 $pid" + std::to_string(stations) + ";";
    for (int k = 1; k <= stations; ++k) cmd += " wait $pid" + std::to_string(k) + "; echo exit" + std::to_string(k) + "=$?;";
    const std::string exits = test::runShell(cmd);
    for (int k = 1; k <= stations; ++k) {
      const std::string want = "exit" + std::to_string(k) + "=" + (k < stations ? "0" : "137");
      EXPECT_NE(exits.find(want), std::string::npos) << want << "\n" << test::readAll(p("out" + std::to_string(k) + ".txt"));
    }

    auto report = test::cliStdout("report --json --pool gs1 --store '" + url + "'");
    ASSERT_EQ(report.status, 0) << report.out;
    std::set<std::string> seen;
    std::map<std::string, int> printedBy;
    int printed = 0, uncertain = 0;
    std::istringstream lines(report.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      ASSERT_EQ(j["codes"].size(), 1u) << line;
      EXPECT_TRUE(seen.insert(j["codes"][0].get<std::string>()).second) << j["codes"][0] << " went to two prints";
      EXPECT_NE(j["state"], "sent") << "the killed station's prints are read as uncertain: " << line;
      printed += j["state"] == "printed";
      uncertain += j["state"] == "uncertain";
      if (j["state"] == "printed") ++printedBy[j["station"].get<std::string>()];
    }
    auto status = test::cliStdout("pool status gs1 --json --store '" + url + "'");
    const Json st = Json::parse(status.out);
    EXPECT_EQ(st["total"], 500);
    EXPECT_EQ(st["sent"], 0) << status.out;
    EXPECT_EQ(st["printed"], printed) << status.out;
    // A code taken for a print that never got its record is uncertain too.
    EXPECT_GE(st["uncertain"].get<int>(), uncertain) << status.out;
    EXPECT_LE(st["uncertain"].get<int>(), uncertain + 1) << status.out;
    EXPECT_EQ(st["free"].get<int>() + printed + st["uncertain"].get<int>(), 500);
    // What each machine says it printed is what the record holds as printed for its station (the
    // killed one may have printed what it never heard confirmed).
    EXPECT_EQ(sim.stop(), 0);
    for (int k = 1; k <= stations; ++k) {
      int made = 0;
      for (const auto& e : sim.events("print", k)) {
        EXPECT_FALSE(e.value("stale", false)) << "machine " << k << " printed a code again for want of the next: " << e.dump();
        ++made;
      }
      const int recorded = printedBy["st" + std::to_string(k)];
      if (k < stations) {
        EXPECT_EQ(made, 30) << "station " << k;
        EXPECT_EQ(recorded, 30) << "station " << k;
      } else {
        EXPECT_GE(made, recorded) << "the killed station";
      }
      EXPECT_GT(recorded, 0) << "station " << k << " printed nothing";
    }
  }
}

}  // namespace
}  // namespace mq
