// report and pool on a store the test writes itself: what comes out for a spreadsheet, for a
// JSON reader and for a wrong name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "store/JobStore.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"

namespace mq {
namespace {

class ReportCli : public test::CliFixture {
 protected:
  std::string url() const { return "sqlite:" + p("record.db"); }
  std::unique_ptr<JobStore> store;
  void SetUp() override {
    CliFixture::SetUp();
    std::string error;
    store = JobStore::open(url(), StoreAccess::Create, &error);
    ASSERT_TRUE(store) << error;
  }
  // One print of `document` on `station` that took `codes` of pool "p" and changed `text`.
  void print(const std::string& station, const std::string& document, const std::vector<std::string>& codes,
             const std::string& text, const std::string& time = "2026-03-01 08:00:00") {
    ASSERT_TRUE(store->importCodes("p", codes)) << store->error();
    auto run = store->beginRun(station, document, "[]", time);
    ASSERT_TRUE(run) << store->error();
    std::vector<int64_t> ids;
    for (std::size_t i = 0; i < codes.size(); ++i) ids.push_back(store->takeCode("p", run->run, time)->id);
    ASSERT_TRUE(store->commitSent(run->run, 1, time, R"([{"kind":"text","text":")" + text + R"("}])", "[]", ids));
    ASSERT_TRUE(store->endRun(run->run, "completed", time));
  }
};

TEST_F(ReportCli, StationListsThatStationsPrintsAlone) {
  print("line1", "/labels/a.hd", {"C1"}, "one");
  print("line2", "/labels/a.hd", {"C2"}, "two");
  print("line1", "/labels/b.hd", {"C3"}, "three");
  struct Case {
    const char* station;
    std::vector<std::string> codes;
  } cases[] = {{"line1", {"C1", "C3"}}, {"line2", {"C2"}}, {"line9", {}}};
  for (const auto& c : cases) {
    auto r = test::cliStdout("report --json --store " + url() + " --station " + c.station);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> codes;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const auto j = nlohmann::json::parse(line);
      EXPECT_EQ(j["station"], c.station);
      codes.push_back(j["codes"][0]);
    }
    EXPECT_EQ(codes, c.codes) << c.station;
  }
}

TEST_F(ReportCli, ACsvCellThatASpreadsheetWouldRunIsWrittenAsText) {
  print("=cmd|' /C calc'!A0", "/labels/a.hd", {"=HYPERLINK(\"http://x\")"}, "+SUM(1)");
  print("line2", "/labels/b.hd", {"-2+3"}, "@SUM(A1)");
  print("line3", "/labels/c.hd", {"\tTAB"}, "PLAIN, with a comma");
  auto r = test::cliStdout("report --csv --store " + url());
  ASSERT_EQ(r.status, 0);
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[1],
            "2026-03-01 08:00:00,'=cmd|' /C calc'!A0,/labels/a.hd,1,uncertain,0,\"'=HYPERLINK(\"\"http://x\"\")\",'+SUM(1),unverified,");
  EXPECT_EQ(lines[2], "2026-03-01 08:00:00,line2,/labels/b.hd,1,uncertain,0,'-2+3,'@SUM(A1),unverified,");
  EXPECT_EQ(lines[3], "2026-03-01 08:00:00,line3,/labels/c.hd,1,uncertain,0,'\tTAB,\"PLAIN, with a comma\",unverified,");
  EXPECT_NE(test::cliStdout("report --help").out.find("leading '"), std::string::npos);
}

// A folder named in GBK (an older Windows share, an unpacked archive) is kept as it is and written
// as \udcXX escapes, byte for byte, by every --json.
TEST_F(ReportCli, AFileNameThatIsNotUtf8IsKeptAndEscapedInJson) {
  const std::string folder = p("\xB9\xFA");
  std::filesystem::create_directories(folder);
  print("line1", folder + "/a.hd", {"C1"}, "X");
  auto report = test::cliStdout("report --json --store " + url());
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.out.find("\"document\":\"" + p("") + "\\udcb9\\udcfa/a.hd\""), std::string::npos) << report.out;
  ASSERT_EQ(test::cli("example " + folder + "/label.hd").status, 0);
  auto dots = test::cliStdout("dots " + folder + "/label.hd -o " + folder + "/check --json");
  EXPECT_EQ(dots.status, 0) << dots.out;
  EXPECT_NE(dots.out.find("\\udcb9\\udcfa/check-1.png\""), std::string::npos) << dots.out;
}

// --since compares instants: stations in other zones, and rows written before the zone was kept
// (local time), each fall where their instant says.
TEST_F(ReportCli, SinceIsAnInstantAndAnythingElseIsRefused) {
  print("east", "/a.hd", {"C1"}, "E", "2026-03-01 08:00:00+08:00");  // 00:00 UTC
  print("west", "/a.hd", {"C2"}, "W", "2026-03-01 02:00:00+00:00");  // 02:00 UTC
  print("old", "/a.hd", {"C3"}, "O", "2026-03-01 03:30:00");         // local: the run below is at UTC
  auto stations = [&](const std::string& since) {
    auto r = test::cliStdout("report --csv --since '" + since + "' --store " + url(), "TZ=UTC0");
    EXPECT_EQ(r.status, 0) << since;
    std::string out;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      const std::size_t from = line.find(',') + 1;
      out += (out.empty() ? "" : " ") + line.substr(from, line.find(',', from) - from);
    }
    return out;
  };
  EXPECT_EQ(stations("2026-03-01T01:00Z"), "west old");
  EXPECT_EQ(stations("2026-03-01T09:00+08:00"), "west old");
  EXPECT_EQ(stations("2026-03-01 03:00"), "old");
  EXPECT_EQ(stations("2026-03-01"), "east west old");
  EXPECT_EQ(stations("-1h"), "");
  for (const char* wrong : {"2027-13-45", "03/01/2027", "yesterdayy", "-2", "2026-03-01T08:30 UTC"}) {
    auto r = test::cli(std::string("report --since '") + wrong + "' --store " + url());
    EXPECT_EQ(r.status, 2) << wrong;
    EXPECT_NE(r.out.find(std::string("--since: not a time: ") + wrong), std::string::npos) << r.out;
  }
}

TEST_F(ReportCli, APoolThatIsNotThereIsNamedAsSuch) {
  print("line1", "/a.hd", {"C1"}, "X");
  auto known = test::cli("pool status p --store " + url());
  EXPECT_EQ(known.status, 0) << known.out;
  auto wrong = test::cli("pool status nopool --store " + url());
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("no such pool: nopool"), std::string::npos) << wrong.out;
  // A code file with a code the label cannot print is refused whole, with its line.
  std::ofstream(p("codes.txt"), std::ios::binary) << "C7\nC8\nC\xF0\x9F\x98\x80\n";
  auto refused = test::cli("pool import p " + p("codes.txt") + " --store " + url());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("codes.txt, line 3: the code holds"), std::string::npos) << refused.out;
  EXPECT_EQ(store->poolStatus("p")->total(), 1);
}

}  // namespace
}  // namespace mq
