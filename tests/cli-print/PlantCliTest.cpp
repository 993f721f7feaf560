// A print run seen by the plant: its row among the store's stations, and its events on a real MQTT
// broker (mosquitto on a loopback port) read by mosquitto_sub, with the broker away for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/cli-print/CliFixture.h"
#include "tests/support/Broker.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using test::Broker;
using test::Json;
using test::SimProcess;
using test::Subscriber;

class PlantCli : public test::CliFixture {
 protected:
  void SetUp() override {
    if (!Broker::installed()) GTEST_SKIP() << "mosquitto and mosquitto-clients are not installed";
    CliFixture::SetUp();
  }
  std::string label(const SimProcess& sim) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    test::addElement(doc, r(), test::textElement(r(), kKindText, "SIM", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    test::addElement(doc, r(), test::counterElement(r(), 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
    doc.heads[0].port = sim.machine(1).port;
    EXPECT_TRUE(doc.saveFile(p("line.hd")));
    return p("line.hd");
  }
  test::CliRun print(const SimProcess& sim, const std::string& hd, const std::string& args) {
    return test::cli("print " + hd + " " + args, "MARQUILL_PORTS='" + sim.portsLine() + "'");
  }
  static std::vector<int> numbers(const std::vector<Subscriber::Message>& prints) {
    std::vector<int> n;
    for (const auto& m : prints) n.push_back(m.body.value("number", -1));
    return n;
  }
};

TEST_F(PlantCli, FiftyPrintsReachTheBrokerInOrderAndTheStationsListShowsTheRun) {
  Broker broker;
  Subscriber sub(broker, "marquill/#");
  ASSERT_TRUE(sub.waitReady(std::chrono::seconds(20)));
  SimProcess sim({"--trigger-ms", "20"});
  const std::string hd = label(sim);
  auto run = print(sim, hd, "--prints 50 --station line7 --mqtt " + broker.url());
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_TRUE(sub.waitFor("/print", 50, std::chrono::seconds(20))) << sub.messages("/print").size();
  const auto prints = sub.messages("/print");
  std::vector<int> want(50);
  for (int i = 0; i < 50; ++i) want[i] = i + 1;
  EXPECT_EQ(numbers(prints), want);
  EXPECT_EQ(prints[0].topic, "marquill/line7/print");
  EXPECT_EQ(prints[6].body["texts"][0]["kind"], "counter");
  EXPECT_EQ(prints[6].body["texts"][0]["text"], "000007");

  // The retained state is the run's last: off, 50 made; a subscriber that comes later gets it.
  Subscriber late(broker, "marquill/line7/state", {}, 1);
  ASSERT_TRUE(late.waitExit(std::chrono::seconds(10)));
  const auto state = late.messages("/state");
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].body["state"], "off");
  EXPECT_EQ(state[0].body["count"], 50);
  EXPECT_EQ(state[0].body["label"], "line.hd");
  EXPECT_EQ(state[0].body["machines"][0]["confirmed"], 50);

  // Its row in the store says the same.
  auto list = test::cliStdout("stations --json");
  ASSERT_EQ(list.status, 0) << list.out;
  const Json row = Json::parse(list.out.substr(0, list.out.find('\n')));
  EXPECT_EQ(row["name"], "line7");
  EXPECT_EQ(row["state"], "off");
  EXPECT_EQ(row["count"], 50);
  EXPECT_EQ(row["lost"], false);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PlantCli, WhatTheScannersReadGoesWithEachPrintAndAMismatchIsAnAlarm) {
  Broker broker;
  Subscriber sub(broker, "marquill/#");
  ASSERT_TRUE(sub.waitReady(std::chrono::seconds(20)));
  // The example: machines on ports 1 and 3, its instrument on 2, a scanner behind machine 2 on 4
  // that reads every 5th product wrong.
  SimProcess sim({"--machines", "2", "--instrument", "--ports", "1,3,2,4", "--scanner=2", "--trigger-ms", "60",
                  "--reading-ms", "50", "--scanner-misread-every", "5"});
  ASSERT_EQ(test::cli("example " + p("demo.hd")).status, 0);
  std::ofstream(p("ComConfig.ini"), std::ios::binary) << "[Verify]\r\nPort2=4\r\n";
  auto run = print(sim, p("demo.hd"), "--prints 12 --station line9 --mqtt " + broker.url());
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_TRUE(sub.waitFor("/print", 12, std::chrono::seconds(20)));
  ASSERT_TRUE(sub.waitFor("/alarm", 2, std::chrono::seconds(20)));
  const auto prints = sub.messages("/print");
  EXPECT_EQ(numbers(prints), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  for (const auto& m : prints) {
    const int n = m.body["number"];
    ASSERT_TRUE(m.body["verification"].is_array()) << m.body.dump();
    EXPECT_EQ(m.body["verification"][0]["machine"], 2);
    EXPECT_EQ(m.body["verification"][0]["outcome"], n % 5 == 0 ? "mismatch" : "verified") << m.body.dump();
  }
  const auto alarms = sub.messages("/alarm");
  ASSERT_EQ(alarms.size(), 2u);
  EXPECT_EQ(alarms[0].body["kind"], "mismatch");
  EXPECT_NE(alarms[1].body["text"].get<std::string>().find("product 10:"), std::string::npos) << alarms[1].body.dump();
  const auto states = sub.messages("/state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().body["failed_today"], 2);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(PlantCli, ABrokerNotUpYetWhenTheRunStartsGetsEveryPrintOnceItIs) {
  Broker broker;
  Subscriber sub(broker, "marquill/+/print", "late-dashboard");
  ASSERT_TRUE(sub.waitReady(std::chrono::seconds(20)));
  broker.stop();
  SimProcess sim({"--trigger-ms", "100"});
  const std::string hd = label(sim);
  test::CliRun run{};
  std::thread printing([&] { run = print(sim, hd, "--prints 60 --station line6 --mqtt " + broker.url()); });
  sim.waitEvent("print", 10, 30000);
  ASSERT_TRUE(broker.start());
  printing.join();
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("does not answer yet"), std::string::npos) << run.out;
  ASSERT_TRUE(sub.waitFor("/print", 60, std::chrono::seconds(60))) << sub.messages("/print").size() << "\n" << run.out;
  auto got = numbers(sub.messages("/print"));
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  EXPECT_EQ(got.size(), 60u);
  EXPECT_EQ(sim.stop(), 0);
}

// The broker away for ten seconds, with a queue that holds what the line makes meanwhile and with
// one that does not.
class BrokerAway : public PlantCli, public ::testing::WithParamInterface<int> {};

TEST_P(BrokerAway, NeitherSlowsNorStopsTheLineAndItsMessagesFollowOrAreCounted) {
  const int queue = GetParam();
  {
    std::ofstream ini(p("ComConfig.ini"), std::ios::app);
    ini << "\n[Mqtt]\nQueue=" << queue << "\n";
  }
  Broker broker;
  // A session the broker keeps: what arrives while this subscriber reconnects waits for it.
  Subscriber sub(broker, "marquill/+/print", "plant-dashboard");
  ASSERT_TRUE(sub.waitReady(std::chrono::seconds(20)));
  SimProcess sim({"--trigger-ms", "100"});
  const std::string hd = label(sim);
  test::CliRun run{};
  std::thread printing([&] { run = print(sim, hd, "--prints 220 --station line8 --mqtt " + broker.url()); });
  ASSERT_TRUE(sub.waitFor("/print", 30, std::chrono::seconds(60)));
  const double away = sim.events("print").back()["t"].get<double>();
  broker.stop();
  std::this_thread::sleep_for(std::chrono::seconds(10));  // the outage is what is tested
  const double back = sim.events("print").back()["t"].get<double>();
  ASSERT_TRUE(broker.start());
  printing.join();
  ASSERT_EQ(run.status, 0) << run.out;

  // The line's pace, from the machine's own print times: no slower while the broker was away.
  const auto made = sim.events("print");
  ASSERT_EQ(made.size(), 220u);
  auto rate = [&](double from, double to) {
    int n = 0;
    for (const auto& e : made)
      if (e["t"].get<double>() > from && e["t"].get<double>() <= to) ++n;
    return n / (to - from);
  };
  const double first = made.front()["t"].get<double>();
  const double before = rate(first, away), during = rate(away, back);
  EXPECT_GT(during, 0.8 * before) << "prints a second: " << before << " before, " << during << " with the broker away";

  // Every print's message came (QoS 1 may bring one twice), or the run said how many were dropped.
  const auto said = run.out.find(" message(s) for the MQTT broker were dropped");
  if (queue >= 1000) {
    ASSERT_TRUE(sub.waitFor("/print", 220, std::chrono::seconds(60))) << sub.messages("/print").size();
    EXPECT_EQ(said, std::string::npos) << run.out;
  } else {
    ASSERT_NE(said, std::string::npos) << run.out;
  }
  // The last print's message is the run's last, after every one that was kept.
  ASSERT_TRUE(test::waitUntil([&] { auto n = numbers(sub.messages("/print")); return !n.empty() && n.back() == 220; },
                              std::chrono::seconds(60)));
  auto got = numbers(sub.messages("/print"));
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  const int missing = 220 - static_cast<int>(got.size());
  if (queue >= 1000) {
    EXPECT_EQ(missing, 0) << run.out;
  } else {
    const std::size_t line = run.out.rfind('\n', said);
    const int dropped = std::stoi(run.out.substr(line == std::string::npos ? 0 : line + 1 + std::string("marquill-cli: ").size()));
    EXPECT_GT(missing, 0);
    EXPECT_LE(missing, dropped) << run.out;
  }
  EXPECT_EQ(sim.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Queues, BrokerAway, ::testing::Values(10000, 20),
                         [](const auto& info) { return info.param >= 1000 ? "HoldsTheOutage" : "Overflows"; });

}  // namespace
}  // namespace mq
