// marquill-cli print on marquill-sim while its job store stops answering: another program holds
// SQLite's write lock, a pool import of a million codes writes beside the run, the network to
// PostgreSQL freezes (a socat relay stopped with SIGSTOP). The line is never held up: the run stops
// every machine within its deadline, with the reason, before a product passes without new data;
// no serial is printed twice; the record holds no print as printed that was not.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "platform/Png.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/Decode.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/Relay.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using test::Json;
using test::SimProcess;

constexpr int kTriggerMs = 1500;  // a product every 1.5 s
constexpr int kDeadlineMs = 300;  // a print waits this long for its record

class StallCli : public test::CliFixture {
 protected:
  // A label whose barcode carries "LOT" and a counter, so every saved print says which value it got.
  std::string label(const SimProcess& sim) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    ElementList l;
    l.push_back(test::textElement(r(), kKindText, "S", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    test::addBarcode(l, r(), 1, 999999, test::kAreaOrigin + 60, test::kAreaOrigin + 4);
    for (auto& e : l) test::addElement(doc, r(), std::move(e));
    doc.options.headCount = 1;
    doc.heads[0].port = sim.machine(1).port;
    EXPECT_TRUE(doc.saveFile(p("stall.hd")));
    return p("stall.hd");
  }

  // One run on `url`: `freeze` once three products are made, `thaw` once the machine was told to
  // stop; then what the machine printed, what the program said and what the record holds.
  void stall(const std::string& url, const std::function<void()>& freeze, const std::function<void()>& thaw,
             const std::vector<std::string>& reasons) {
    const fs::path saved = dir / "prints";
    fs::create_directories(saved);
    SimProcess sim({"--trigger-ms", std::to_string(kTriggerMs), "--save", saved.string()});
    const std::string hd = label(sim);
    ASSERT_EQ(test::cli("store init '" + url + "'").status, 0);
    test::CliRun run{};
    std::thread program([&] {
      run = test::cli("print " + hd + " --json --prints 60 --store-deadline-ms " + std::to_string(kDeadlineMs) +
                          " --store '" + url + "'",
                      "MARQUILL_PORTS=\"" + sim.portsLine() + "\"");
    });
    const bool printing = sim.waitEvent("print", 3, 60000).size() >= 3;
    if (printing) freeze();
    const auto stops =
        sim.waitFor([](const Json& e) { return e["event"] == "frame" && e["frame"] == "stop"; }, 1, 30000);
    thaw();
    program.join();
    ASSERT_TRUE(printing) << run.out;
    ASSERT_EQ(stops.size(), 1u) << "the machine was never stopped\n" << run.out;
    EXPECT_EQ(sim.stop(), 0);

    // Stopped with the reason, as a failed run.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("\"how\":\"record failed\""), std::string::npos) << run.out;
    bool said = false;
    for (const auto& why : reasons) said = said || run.out.find(why) != std::string::npos;
    EXPECT_TRUE(said) << run.out;

    // Before the next product: every print had new data, and the stop came within the deadline of
    // the request it answered (timing is what this checks, with room for a busy machine).
    double asked = 0;
    for (const auto& e : sim.log()) {
      if (e["event"] == "print") EXPECT_FALSE(e.value("stale", false)) << "printed again for want of data: " << e.dump();
      if (e["event"] == "reply" && e["reply"] == "N" && e["t"].get<double>() <= stops[0]["t"].get<double>())
        asked = e["t"].get<double>();
    }
    EXPECT_LT(stops[0]["t"].get<double>() - asked, kTriggerMs / 1000.0 * 0.8);

    // Every saved print read back: no serial twice.
    std::set<int> printed;
    for (const auto& f : fs::directory_iterator(saved)) {
      ColorBitmap image;
      if (f.path().extension() != ".png" || !readPng(f.path().string(), image)) continue;
      const std::string text = test::decode(image, 2);
      ASSERT_EQ(text.rfind("LOT", 0), 0u) << f.path() << " reads \"" << text << "\"";
      EXPECT_TRUE(printed.insert(std::stoi(text.substr(3))).second) << text << " was printed twice";
    }
    EXPECT_GE(printed.size(), 3u);

    // The record: no print held as printed that the machine did not make, none withdrawn that it
    // made, and every one it made is there. (One sent as the line froze may stay unconfirmed: sent,
    // or uncertain.)
    const auto report = test::cliStdout("report --json --store '" + url + "' --document " + hd);
    ASSERT_EQ(report.status, 0) << report.out;
    std::set<int> recorded;
    int unconfirmed = 0;
    std::istringstream lines(report.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      for (const auto& t : j["texts"]) {
        if (t["kind"] != "caption") continue;
        const int v = std::stoi(t["text"].get<std::string>().substr(3));
        recorded.insert(v);
        if (j["state"] == "printed") EXPECT_EQ(printed.count(v), 1u) << "LOT" << v << " is recorded printed, never made";
        else if (j["state"] == "withdrawn") EXPECT_EQ(printed.count(v), 0u) << "LOT" << v << " is withdrawn, and was made";
        else if (!printed.count(v)) ++unconfirmed;
      }
    }
    for (int v : printed) EXPECT_EQ(recorded.count(v), 1u) << "LOT" << v << " was printed and is not in the record";
    EXPECT_LE(unconfirmed, 1) << report.out;
  }
};

TEST_F(StallCli, AnotherProgramHoldingTheWriteLockStopsTheLineWithinTheDeadline) {
  const std::string url = "sqlite:" + p("store.db");
  sqlite3* other = nullptr;
  stall(
      url,
      [&] {
        ASSERT_EQ(sqlite3_open(p("store.db").c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 10000);  // taken between two of the program's writes
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
      },
      [&] { sqlite3_close_v2(other); }, {"database is locked"});
}

TEST_F(StallCli, AMillionCodesImportedBesideTheRunStopTheLineWithinTheDeadline) {
  const std::string url = "sqlite:" + p("store.db");
  {
    std::ofstream codes(p("codes.txt"));
    for (int i = 0; i < 1000000; ++i) codes << "0104012345" << 1000000 + i << "\n";
  }
  std::thread import;
  test::CliRun imported{};
  stall(
      url, [&] { import = std::thread([&] { imported = test::cli("pool import big " + p("codes.txt") + " --store " + url); }); },
      [] {}, {"database is locked", "did not record print"});
  if (import.joinable()) import.join();
  EXPECT_EQ(imported.status, 0) << imported.out;
}

TEST_F(StallCli, AFrozenNetworkToPostgresqlStopsTheLineWithinTheDeadline) {
  if (!test::PrivatePostgres::missing().empty()) GTEST_SKIP() << test::PrivatePostgres::missing();
  if (!test::PostgresRelay::missing().empty()) GTEST_SKIP() << test::PostgresRelay::missing();
  test::PrivatePostgres server;
  ASSERT_TRUE(server.ok()) << "the private PostgreSQL did not start; see " << server.log();
  server.newDatabase("plant");
  test::PostgresRelay relay(server);
  ASSERT_TRUE(relay.ok());
  stall(
      relay.url("plant"), [&] { relay.freeze(); }, [&] { relay.thaw(); },
      {"did not record print", "no answer within", "did not answer within"});
}

}  // namespace
}  // namespace mq
