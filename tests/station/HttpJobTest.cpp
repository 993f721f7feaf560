// A job driven over HTTP on machines marquill-sim plays: select, set the lot, start, follow the
// count and the events, stop; a lot changed while the job runs lands on the print the answer
// named; the record and the preview as the API gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Serial/PortMap.h"
#include "tests/station/HttpRig.h"
#include "tests/support/CliRun.h"

namespace mq::station::test {
namespace {

using mq::test::SimProcess;

// The events of a stream as (name, data) pairs, in order.
std::vector<std::pair<std::string, Json>> eventsOf(const std::string& stream) {
  std::vector<std::pair<std::string, Json>> out;
  static const std::regex event("event: (\\w+)\ndata: ([^\n]*)\n\n");
  for (std::sregex_iterator it(stream.begin(), stream.end(), event), end; it != end; ++it)
    out.emplace_back((*it)[1].str(), Json::parse((*it)[2].str(), nullptr, false));
  return out;
}

std::size_t countOf(const std::string& stream, const std::string& name) {
  std::size_t n = 0;
  for (const auto& [e, d] : eventsOf(stream)) n += e == name;
  return n;
}

// The example label with a lot field in the label folder, and the station's lines on the
// simulator's machine.
struct JobRig {
  SimProcess sim{{"--trigger-ms", "40"}};
  PortMap map;
  std::unique_ptr<StationRig> rig;
  std::string op, designer;

  JobRig() {
    map.setPattern("");
    map.addList(sim.portsLine(), "simulator");
    rig = std::make_unique<StationRig>([&](StationRig::Options& o) { o.portMap = &map; });
    const std::string label = rig->labelFolder() + "/demo.hd";
    const auto made = mq::test::cli("example --field lot " + label);
    if (made.status != 0) throw std::runtime_error("marquill-cli example: " + made.out);
    op = rig->token(Role::Operator);
    designer = rig->token(Role::Designer);
  }
};

TEST(HttpJob, SelectSetTheLotStartTwentyFollowTheCountAndStop) {
  JobRig j;
  StationRig& rig = *j.rig;
  Connection events(rig.port());
  events.send(request("GET", "/api/events", j.op));
  events.readUntil([](const std::string& b) { return b.find("event: status") != std::string::npos; });

  ASSERT_EQ(rig.call("POST", "/api/job/select", j.designer, R"({"label":"demo.hd"})").status, 200);
  // The lot is not set yet: the start is refused and names it.
  const Reply early = rig.call("POST", "/api/job/start", j.op, R"({"prints":20})");
  EXPECT_EQ(early.status, 409) << early.body;
  EXPECT_EQ(early.json().value("field", ""), "lot") << early.body;
  const Reply set = rig.call("PUT", "/api/fields/lot", j.op, R"({"value":"L-0103"})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.json().value("fromPrint", 0), 1);
  const Reply preview = rig.call("GET", "/api/label/preview.png", j.op);
  EXPECT_EQ(preview.status, 200);
  EXPECT_EQ(preview.body.substr(0, 4), "\x89PNG");

  const Reply started = rig.call("POST", "/api/job/start", j.op, R"({"prints":20})");
  ASSERT_EQ(started.status, 200) << started.body;
  EXPECT_EQ(started.json().value("planned", 0), 20);
  // A second start while it prints is refused.
  EXPECT_EQ(rig.call("POST", "/api/job/start", j.op, "{}").status, 409);
  EXPECT_EQ(rig.call("POST", "/api/job/select", j.designer, R"({"label":"demo.hd"})").status, 409);

  const std::string stream = events.readUntil(
      [](const std::string& b) { return countOf(b, "confirmed") >= 20 && countOf(b, "ended") >= 1; },
      std::chrono::seconds(60));
  EXPECT_EQ(countOf(stream, "sent"), 20u);
  EXPECT_EQ(countOf(stream, "confirmed"), 20u);
  // Sent before confirmed, each print, in order.
  int32_t lastSent = 0, lastConfirmed = 0;
  for (const auto& [name, data] : eventsOf(stream)) {
    if (name == "sent") EXPECT_EQ(data.value("print", 0), ++lastSent);
    if (name == "confirmed") {
      EXPECT_EQ(data.value("print", 0), ++lastConfirmed);
      EXPECT_LE(lastConfirmed, lastSent);
    }
  }
  EXPECT_NE(stream.find(R"(event: state)" "\n" R"(data: {"state":"printing"})"), std::string::npos) << stream;
  const Reply status = rig.call("GET", "/api/status", j.op);
  EXPECT_EQ(status.json().value("count", 0), 20) << status.body;
  EXPECT_EQ(status.json().value("state", ""), "idle") << status.body;

  const Reply prints = rig.call("GET", "/api/prints?state=printed", j.op);
  ASSERT_EQ(prints.status, 200) << prints.body;
  ASSERT_EQ(prints.json().size(), 20u) << prints.body;
  for (const auto& row : prints.json()) EXPECT_NE(row.dump().find("L-0103"), std::string::npos) << row.dump();
  EXPECT_EQ(rig.call("GET", "/api/prints?limit=5", j.op).json().size(), 5u);

  // Stopping an idle station is answered, and changes nothing.
  const Reply stopped = rig.call("POST", "/api/job/stop", j.op);
  EXPECT_NE(stopped.status, 500) << stopped.body;
}

TEST(HttpJob, ALotChangedWhileTheJobRunsLandsOnThePrintTheAnswerNamed) {
  JobRig j;
  StationRig& rig = *j.rig;
  ASSERT_EQ(rig.call("POST", "/api/job/select", j.designer, R"({"label":"demo.hd"})").status, 200);
  ASSERT_EQ(rig.call("PUT", "/api/fields/lot", j.op, R"({"value":"OLD-1"})").status, 200);
  Connection events(rig.port());
  events.send(request("GET", "/api/events", j.op));
  events.readUntil([](const std::string& b) { return b.find("event: status") != std::string::npos; });
  ASSERT_EQ(rig.call("POST", "/api/job/start", j.op, "{}").status, 200);
  events.readUntil([](const std::string& b) { return countOf(b, "confirmed") >= 3; }, std::chrono::seconds(30));
  const Reply set = rig.call("PUT", "/api/fields/lot", j.op, R"({"value":"NEW-2"})");
  ASSERT_EQ(set.status, 200) << set.body;
  const int32_t from = set.json().value("fromPrint", 0);
  EXPECT_GT(from, 3);
  // The stream says so too.
  events.readUntil([&](const std::string& b) { return countOf(b, "confirmed") >= static_cast<std::size_t>(from) + 1; },
                   std::chrono::seconds(30));
  EXPECT_NE(events.buffer().find(R"({"name":"lot","value":"NEW-2","fromPrint":)" + std::to_string(from) + "}"),
            std::string::npos);
  const Reply stopped = rig.call("POST", "/api/job/stop", j.op);
  ASSERT_EQ(stopped.status, 200) << stopped.body;
  events.readUntil([](const std::string& b) { return countOf(b, "ended") >= 1; }, std::chrono::seconds(30));

  const Json rows = rig.call("GET", "/api/prints", j.op).json();
  ASSERT_TRUE(rows.is_array());
  int seen = 0;
  for (const auto& row : rows) {
    const int32_t n = row.value("print", 0);
    const std::string texts = row["texts"].dump();
    if (n == from - 1) {
      ++seen;
      EXPECT_NE(texts.find("OLD-1"), std::string::npos) << row.dump();
    }
    if (n == from) {
      ++seen;
      EXPECT_NE(texts.find("NEW-2"), std::string::npos) << row.dump();
    }
  }
  EXPECT_EQ(seen, 2) << rows.dump();
}

TEST(HttpJob, ALabelNameOutOfTheFolderIsRefusedAndAnUploadThatDoesNotReadChangesNothing) {
  TempDir outside("outside");
  StationRig rig;
  const std::string designer = rig.token(Role::Designer);
  ASSERT_EQ(mq::test::cli("example " + outside.file("x.hd")).status, 0);
  std::filesystem::create_symlink(outside.file("x.hd"), rig.labelFolder() + "/link.hd");
  for (const std::string& name : std::vector<std::string>{"../x.hd", "/etc/passwd", "link.hd", "sub/x.hd", "..", "nothing.hd"}) {
    const Reply r = rig.call("POST", "/api/job/select", designer, Json({{"label", name}}).dump());
    EXPECT_TRUE(r.status == 400 || r.status == 404) << name << ": " << r.status << " " << r.body;
    EXPECT_EQ(r.json().value("field", ""), "label") << name << ": " << r.body;
  }
  EXPECT_EQ(rig.call("PUT", "/api/labels/..%2Fx.hd", designer, "x").status, 404);
  const Reply bad = rig.call("PUT", "/api/labels/new.hd", designer, "not a label at all");
  EXPECT_EQ(bad.status, 400) << bad.body;
  EXPECT_FALSE(std::filesystem::exists(rig.labelFolder() + "/new.hd"));
  // A label that reads is written whole and listed.
  const std::string good = mq::test::readAll(outside.file("x.hd"));
  ASSERT_EQ(rig.call("PUT", "/api/labels/new.hd", designer, good).status, 200);
  const Json labels = rig.call("GET", "/api/labels", designer).json();
  EXPECT_NE(labels.dump().find(R"("name":"new.hd")"), std::string::npos) << labels.dump();
  EXPECT_EQ(mq::test::readAll(rig.labelFolder() + "/new.hd"), good);
}

}  // namespace
}  // namespace mq::station::test
