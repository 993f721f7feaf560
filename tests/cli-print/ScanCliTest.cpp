// marquill-cli print with scanners behind the heads, on marquill-sim's scanners that decode the
// prints the simulated machines make: every product verified, each fault giving its outcome, and
// the line stopped at the print that failed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using test::Json;
using test::SimProcess;

struct CliPrint {
  int status = 0;
  std::string err;              // what it said, UTF-8
  std::vector<Json> scans;      // its "scan" events
  std::string how;              // its "end" event
  std::map<std::string, int> outcomes;
};

class ScanCli : public test::CliFixture {
 protected:
  std::string store() const { return "sqlite:" + p("store.db"); }
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(test::cli("store init " + store()).status, 0);
    ASSERT_EQ(test::cli("example " + p("demo.hd")).status, 0);
    ASSERT_EQ(test::cli("example --gs1 " + p("gs1.hd")).status, 0);
  }
  // The example: machines on ports 1 and 3, its instrument on 2, the scanner behind the second
  // machine (the head whose band holds the Code 128) on 4.
  static std::vector<std::string> exampleLine(std::vector<std::string> more, const char* triggerMs = "60") {
    std::vector<std::string> args{"--machines", "2", "--instrument", "--ports", "1,3,2,4", "--scanner=2",
                                  "--trigger-ms", triggerMs, "--reading-ms", "50"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static std::vector<std::string> gs1Line(std::vector<std::string> more) {
    std::vector<std::string> args{"--ports", "1,2", "--scanner", "--trigger-ms", "60"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  void verifySection(const std::string& lines) {
    std::ofstream(p("ComConfig.ini"), std::ios::binary) << "[Verify]\r\n" << lines;
  }
  CliPrint print(const SimProcess& sim, const std::string& hd, int prints, const std::string& more = "") {
    const auto r = test::cli("print " + p(hd) + " --json --prints " + std::to_string(prints) + " --store " + store() + " " + more,
                             "MARQUILL_PORTS=\"" + sim.portsLine() + "\"");
    CliPrint run;
    run.status = r.status;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != '{') {
        run.err += line + "\n";
        continue;
      }
      const Json j = Json::parse(line);
      if (j["event"] == "scan") {
        run.scans.push_back(j);
        ++run.outcomes[j["outcome"]];
      } else if (j["event"] == "end") {
        run.how = j["how"];
      } else if (j["event"] == "status") {
        run.err += j["text"].get<std::string>() + "\n";
      }
    }
    return run;
  }
};

TEST_F(ScanCli, TwoHundredPrintsOfBothExamplesAreAllVerified) {
  struct Case {
    const char* hd;
    bool gs1;
    const char* verify;
    std::vector<std::string> sim;
  } cases[] = {
      {"demo.hd", false, "Port2=4\r\n", {}},
      {"gs1.hd", true, "Port1=2\r\n", {"--scanner-aim"}},  // "]d2" and group separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hd);
    SimProcess sim(c.gs1 ? gs1Line(c.sim) : exampleLine(c.sim));
    verifySection(c.verify);
    CliPrint run = print(sim, c.hd, 200);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.outcomes["verified"], 200) << run.err;
    EXPECT_EQ(run.scans.size(), 200u);
    // The simulator decoded each print itself and says what it read.
    const auto scans = sim.waitEvent("scan", 200);
    ASSERT_EQ(scans.size(), 200u);
    for (std::size_t i = 0; i < scans.size() && i < run.scans.size(); ++i) {
      EXPECT_TRUE(scans[i]["found"].get<bool>()) << scans[i].dump();
      EXPECT_EQ(run.scans[i]["print"], static_cast<int>(i) + 1);
    }
    if (c.gs1) EXPECT_EQ(run.scans[0]["read"].get<std::string>().rfind("0109501101530003", 0), 0u) << run.scans[0].dump();
  }
}

// Each fault of the scanner or the print, and the outcome the run must give it, print by print.
TEST_F(ScanCli, EachFaultGivesItsOutcomeAndTheLineStopsWhereItShould) {
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    const char* verify;
    int prints;
    std::map<int, std::string> failures;  // print -> outcome; every other product read is verified
    int judged;                           // products read
    const char* ends;                     // "" completed
    const char* says;                     // in what the run printed
  } cases[] = {
      {"no read every 4th", {"--scanner-noread-every", "4"}, "Port2=4\r\n", 12, {{4, "noread"}, {8, "noread"}, {12, "noread"}}, 12, "", "scanner 2: product 8: no code read (NOREAD)"},
      {"misread every 5th", {"--scanner-misread-every", "5"}, "Port2=4\r\n", 12, {{5, "mismatch"}, {10, "mismatch"}}, 12, "", "scanner 2: product 10: read LOT0000"},
      {"smudged every 4th", {"--smudge-every", "4"}, "Port2=4\r\n", 12, {{4, "noread"}, {8, "noread"}, {12, "noread"}}, 12, "", ""},
      {"identifiers", {"--scanner-aim"}, "Port2=4\r\n", 12, {}, 12, "", ""},
      {"distance 1", {"--scanner-distance", "1"}, "Port2=4\r\nDistance2=1\r\n", 12, {}, 11, "", ""},
      {"distance 3", {"--scanner-distance", "3"}, "Port2=4\r\nDistance2=3\r\n", 12, {}, 9, "", ""},
      {"another no-read text, CR", {"--scanner-noread", "ERR", "--scanner-terminator", "CR", "--scanner-noread-every", "2"},
       "Port2=4\r\nNoRead2=ERR\r\nTerminator2=CR\r\n", 6, {{2, "noread"}, {4, "noread"}, {6, "noread"}}, 6, "", ""},
      {"three no-reads in a row", {"--scanner-noread-every", "1"}, "Port2=4\r\n", 12, {{1, "noread"}, {2, "noread"}, {3, "noread"}}, 3, "verification failed",
       "scanner 2: product 3: no code read (NOREAD), LOT"},
      {"one failure stops", {"--scanner-misread-every", "4"}, "Port2=4\r\nStopAfter2=1\r\n", 12, {{4, "mismatch"}}, 4, "verification failed", "1 product(s) in a row failed the scan check, and printing stopped."},
      // The scanner stands one product further than the setting says: it reads the print before.
      {"distance set wrong", {"--scanner-distance", "1"}, "Port2=4\r\n", 12, {{1, "noread"}, {2, "mismatch"}}, 2, "verification failed",
       "It holds the data of product 1: the previous data was printed again, and printing stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(exampleLine(c.sim));
    verifySection(c.verify);
    CliPrint run = print(sim, "demo.hd", c.prints);
    EXPECT_EQ(run.how, *c.ends ? c.ends : "completed") << run.err;
    EXPECT_EQ(run.status == 0, !*c.ends) << run.err;
    ASSERT_EQ(static_cast<int>(run.scans.size()), c.judged) << run.err;
    for (const Json& s : run.scans) {
      const int n = s["print"];
      const auto f = c.failures.find(n);
      EXPECT_EQ(s["outcome"], f == c.failures.end() ? "verified" : f->second) << s.dump();
    }
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (*c.ends) {
      // The line stopped at the print that failed: nothing was prepared past the one in the machines.
      EXPECT_NE(run.err.find("machine 2: sent " + std::to_string(c.judged + 0)), std::string::npos) << run.err;
    }
  }
}

TEST_F(ScanCli, AScannerThatVanishesStopsTheJob) {
  SimProcess sim(exampleLine({"--scanner-vanish-after", "5"}));
  verifySection("Port2=4\r\n");
  CliPrint run = print(sim, "demo.hd", 40);
  EXPECT_EQ(run.how, "port removed") << run.err;
  EXPECT_NE(run.err.find("scanner 2: the port was unplugged: printing stops"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the scanner was disconnected: printing stops"), std::string::npos) << run.err;
  EXPECT_EQ(run.outcomes["verified"], 5);
}

// Products faster than the data: a head prints the previous data again, and the scanner behind it
// reads a serial already printed where the next one was due: the line stops at once.
TEST_F(ScanCli, OldDataPrintedAgainIsAMismatchThatStopsAtOnce) {
  SimProcess sim(exampleLine({"--reply-gap-ms", "9"}, "10"), test::Products::OnTrigger);
  verifySection("Port2=4\r\n");
  CliPrint run = print(sim, "demo.hd", 400);
  ASSERT_FALSE(sim.waitFor([](const Json& e) { return e["event"] == "print" && e.value("stale", false); }, 1, 100).empty())
      << "the machines kept up with every product";
  // Two rules see the old data, and which sees it first is the loaded machine's timing: the
  // scanner's read of the product that carries it, or the head's second "X" in a row with no new
  // data (the line faster than the data). Either stops the line at once.
  ASSERT_TRUE(run.how == "verification failed" || run.how == "line faster than data") << run.how << "\n" << run.err;
  if (run.how == "verification failed") {
    EXPECT_NE(run.err.find("the previous data was printed again, and printing stopped."), std::string::npos) << run.err;
    ASSERT_FALSE(run.scans.empty());
    EXPECT_EQ(run.scans.back()["outcome"], "mismatch");
  }
  // A read of the old data is a mismatch, whichever rule stopped the line.
  for (const Json& s : run.scans)
    if (s["outcome"] != "verified") EXPECT_EQ(s["outcome"], "mismatch") << s.dump();
}

// The record says what the scanners read, print by print, as the simulator's own log does: each
// product its scanner read verified, a misread as a mismatch with what was read, a no-read; the
// products still between the head and the scanner when the line stopped are unverified. A pool's
// code read back is marked verified.
TEST_F(ScanCli, TheReportsVerifiedCountsAreTheSimulatorsOwn) {
  {
    std::ofstream codes(p("codes.txt"));
    for (int i = 1; i <= 30; ++i) codes << "TR" << 1000 + i << "\n";
  }
  ASSERT_EQ(test::cli("pool import trace " + p("codes.txt") + " --store " + store()).status, 0);
  ASSERT_EQ(test::cli("example --pool trace " + p("pool.hd")).status, 0);
  SimProcess sim({"--ports", "1,2", "--scanner", "--trigger-ms", "60", "--scanner-distance", "2",
                  "--scanner-noread-every", "4", "--scanner-misread-every", "7"});
  verifySection("Port1=2\r\nDistance1=2\r\nStopAfter1=0\r\n");
  CliPrint run = print(sim, "pool.hd", 20);
  ASSERT_EQ(run.status, 0) << run.err;
  // What the simulator sent for the run's products (its first two scans read the blank products
  // that stood between the head and it).
  std::map<std::string, int> simCounts;
  std::map<int, std::string> misread;
  for (const Json& e : sim.waitEvent("scan", 20)) {
    if (e["print"] == 0) continue;
    const std::string fault = e.value("fault", "");
    const std::string outcome = fault == "noread" ? "noread" : fault == "misread" ? "mismatch" : "verified";
    ++simCounts[outcome];
    if (fault == "misread") misread[e["print"]] = e["sent"];
  }
  ASSERT_EQ(simCounts["verified"] + simCounts["noread"] + simCounts["mismatch"], 18);
  auto rows = [&](const std::string& state) {
    const auto r = test::cliStdout("report --json --state " + state + " --store " + store() + " --document " + p("pool.hd"));
    EXPECT_EQ(r.status, 0);
    std::vector<Json> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  };
  for (const char* state : {"verified", "noread", "mismatch"})
    EXPECT_EQ(static_cast<int>(rows(state).size()), simCounts[state]) << state;
  for (const Json& r : rows("mismatch")) EXPECT_EQ(r["read"], misread[r["print"]]) << r.dump();
  const auto unverified = rows("unverified");
  ASSERT_EQ(unverified.size(), 2u);
  EXPECT_EQ(unverified[0]["print"], 19);
  EXPECT_EQ(unverified[1]["print"], 20);
  // The pool's codes of the verified prints are marked so, and no others.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(p("store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM codes WHERE verified_at IS NOT NULL", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), simCounts["verified"]);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(ScanCli, AScannerThatCannotVerifyRefusesTheStart) {
  SimProcess sim(exampleLine({}));
  verifySection("Port1=4\r\n");  // head 1's band holds texts only
  CliPrint run = print(sim, "demo.hd", 5);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("scanner 1: the band of head 1 holds no barcode: the scanner has nothing to read"), std::string::npos) << run.err;
  EXPECT_TRUE(sim.events("frame").empty());
  // A setting that cannot be read leaves no head unchecked by mistake: the run does not start.
  verifySection("Port2=4\r\nDistance2=two\r\n");
  const CliPrint bad = print(sim, "demo.hd", 5);
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("the scanner settings of the configuration file cannot be used: Distance2=two"), std::string::npos) << bad.err;
  EXPECT_TRUE(sim.events("frame").empty());
}

}  // namespace
}  // namespace mq
