// The job store on both back ends: the write-ahead record, resuming and new starts, runs that
// never ended, code pools, the report, and a store of the first schema opened by this build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "store/JobStore.h"
#include "store/RecordTime.h"
#include "tests/support/StoreBackends.h"

namespace mq {
namespace {

using test::Backend;

class StoreTest : public test::StoreBackendTest {
 protected:
  std::unique_ptr<JobStore> open(const std::string& url, int upTo = 0) {
    std::string error;
    auto s = JobStore::open(url, &error, upTo);
    EXPECT_TRUE(s) << error;
    return s;
  }
  static std::vector<std::string> states(JobStore& s, int64_t run = 0) {
    ReportFilter f;
    f.run = run;
    std::vector<std::string> out;
    const auto rows = s.report(f);
    EXPECT_TRUE(rows) << s.error();
    if (rows)
      for (const auto& r : *rows) out.push_back(std::to_string(r.number) + ":" + r.state);
    return out;
  }
};

// A label's state with one counter at `v` (its first repeat made).
std::string counterAt(int v) { return R"({"counter#0":{"n":1,"v":)" + std::to_string(v) + "}}"; }

TEST_P(StoreTest, PrintsAreSentThenPrintedAndTheUnconfirmedBecomeUncertainWhenTheRunEnds) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  auto run = s->beginRun("line1", "/labels/a.hd", "[v1]", "2026-03-01 08:00:00");
  ASSERT_TRUE(run) << s->error();
  EXPECT_TRUE(run->resume.empty());
  EXPECT_FALSE(run->newStart);
  for (int n = 1; n <= 3; ++n)
    ASSERT_TRUE(s->commitSent(run->run, n, "2026-03-01 08:00:0" + std::to_string(n), R"([{"text":"LOT)" + std::to_string(n) + R"("}])",
                              "[v" + std::to_string(n + 1) + "]", {}))
        << s->error();
  ASSERT_TRUE(s->commitPrinted(run->run, 2, 2));
  EXPECT_EQ(states(*s), (std::vector<std::string>{"1:printed", "2:printed", "3:sent"}));
  ASSERT_TRUE(s->endRun(run->run, "stopped", "2026-03-01 08:01:00"));
  EXPECT_EQ(states(*s), (std::vector<std::string>{"1:printed", "2:printed", "3:uncertain"}));
  // A confirmation that comes after the end changes nothing: the run's word on print 3 is given.
  ASSERT_TRUE(s->commitPrinted(run->run, 3, 2));
  EXPECT_EQ(states(*s).back(), "3:uncertain");

  ReportFilter f;
  f.since = parseIsoTime("2026-03-01 08:00:02");
  auto rows = s->report(f);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].station, "line1");
  EXPECT_EQ((*rows)[0].document, "/labels/a.hd");
  EXPECT_EQ((*rows)[0].machines, 2);
  EXPECT_EQ((*rows)[1].texts, R"([{"text":"LOT3"}])");
  f = {};
  f.document = "/labels/other.hd";
  EXPECT_TRUE(s->report(f)->empty());
}

// A file's name is bytes: one made under a GBK locale is not UTF-8, and both back ends keep it as
// given, find it again, and report it as it was.
TEST_P(StoreTest, ADocumentNameThatIsNotUtf8IsKeptByteForByte) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  const std::string gbk = "/labels/\xB2\xE2\xCA\xD4.hd";  // 测试 in GBK
  const std::string marked = std::string("\x01") + "%41.hd";  // a valid name that looks escaped
  for (const std::string& name : {gbk, marked}) {
    SCOPED_TRACE(name);
    const std::string id(32, name == gbk ? 'd' : 'e');
    EXPECT_EQ(*s->labelFor("", {"path:" + name}, id), id) << s->error();
    EXPECT_EQ(*s->knownLabel("", {"path:" + name}), id);
    // Known by its name alone, the name is its label too.
    auto run = s->beginRun("line1", name, counterAt(1), "2026-03-01 08:00:00");
    ASSERT_TRUE(run) << s->error();
    ASSERT_TRUE(s->commitSent(run->run, 1, "2026-03-01 08:00:01", R"([{"text":"A"}])", counterAt(2), {})) << s->error();
    ASSERT_TRUE(s->endRun(run->run, "finished", "2026-03-01 08:00:02"));
    EXPECT_EQ(*s->documentState(name), counterAt(2));
    ReportFilter f;
    f.document = name;
    auto rows = s->report(f);
    ASSERT_TRUE(rows) << s->error();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].document, name);
  }
}

// Prints the machines held unprinted when they stopped give their values back: their codes are
// free again, the document's values are those before them, and the run's end leaves them withdrawn.
TEST_P(StoreTest, WithdrawnPrintsGiveTheirCodesAndValuesToTheNextRun) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->importCodes("gtin", {"C1", "C2", "C3", "C4"}));
  auto run = s->beginRun("line1", "/a.hd", counterAt(0), "2026-03-01 08:00:00");
  ASSERT_TRUE(run) << s->error();
  for (int n = 1; n <= 3; ++n) {
    auto code = s->takeCode("gtin", run->run, "2026-03-01 08:00:01");
    ASSERT_TRUE(code) << s->error();
    ASSERT_TRUE(s->commitSent(run->run, n, "2026-03-01 08:00:02", "[]", counterAt(n), {code->id}));
  }
  ASSERT_TRUE(s->commitPrinted(run->run, 1, 1));
  ASSERT_TRUE(s->withdrawPrints(run->run, 2, counterAt(1), "2026-03-01 08:00:03")) << s->error();
  ASSERT_TRUE(s->endRun(run->run, "stopped", "2026-03-01 08:00:04"));
  EXPECT_EQ(states(*s), (std::vector<std::string>{"1:printed", "2:withdrawn", "3:withdrawn"}));
  EXPECT_EQ(*s->documentState("/a.hd"), counterAt(1));
  const PoolStatus st = *s->poolStatus("gtin");
  EXPECT_EQ(st.free, 3);
  EXPECT_EQ(st.printed, 1);
  EXPECT_EQ(st.uncertain, 0);
  auto next = s->beginRun("line1", "/a.hd", counterAt(0), "2026-03-01 09:00:00");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->resume, counterAt(1));
  EXPECT_EQ(next->uncertainBefore, 0);
  EXPECT_EQ(s->takeCode("gtin", next->run, "t")->code, "C2");
  // Nothing withdrawn (the machines made every print): the document's values stay.
  ASSERT_TRUE(s->commitSent(next->run, 1, "t", "[]", counterAt(2), {}));
  ASSERT_TRUE(s->commitPrinted(next->run, 1, 1));
  ASSERT_TRUE(s->withdrawPrints(next->run, 2, counterAt(1), "t"));
  EXPECT_EQ(*s->documentState("/a.hd"), counterAt(2));
}

// A repeat is read back as an uncertain row right after the print it repeats, with that print's
// values and code (now on two products) and the values of the print that was due.
TEST_P(StoreTest, ARepeatIsAnUncertainRowAfterThePrintItRepeatsWithBothPrintsValues) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->importCodes("gtin", {"C1", "C2", "C3"}));
  auto run = s->beginRun("line1", "/a.hd", counterAt(0), "2026-03-01 08:00:00");
  ASSERT_TRUE(run);
  for (int n = 1; n <= 3; ++n) {
    auto code = s->takeCode("gtin", run->run, "t");
    ASSERT_TRUE(code);
    ASSERT_TRUE(s->commitSent(run->run, n, "2026-03-01 08:00:0" + std::to_string(n),
                              R"([{"kind":"counter","text":"LOT)" + std::to_string(n) + R"("}])", counterAt(1), {code->id}));
  }
  ASSERT_TRUE(s->commitPrinted(run->run, 3, 1));
  ASSERT_TRUE(s->commitRepeat(run->run, 2, 1, 2, "2026-03-01 08:00:02")) << s->error();
  ASSERT_TRUE(s->commitRepeat(run->run, 1, 3, 4, "2026-03-01 08:00:05"));  // print 4 never came
  ASSERT_TRUE(s->endRun(run->run, "stopped", "2026-03-01 08:01:00"));
  EXPECT_EQ(states(*s), (std::vector<std::string>{"1:printed", "1:uncertain", "2:printed", "3:printed", "3:uncertain"}));
  ReportFilter f;
  f.state = kUncertain;
  const auto rows = *s->report(f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].due, 2);
  EXPECT_EQ(rows[0].machine, 2);
  EXPECT_EQ(rows[0].codes, (std::vector<std::string>{"C1"}));
  EXPECT_EQ(rows[0].texts, R"([{"kind":"counter","text":"LOT1"},{"kind":"due","text":"LOT2"}])");
  EXPECT_EQ(rows[1].texts, R"([{"kind":"counter","text":"LOT3"},{"kind":"due","text":""}])");
  f = {};
  f.pool = "gtin";
  EXPECT_EQ(s->report(f)->size(), 5u);
  f.state = kPrinted;
  EXPECT_EQ(s->report(f)->size(), 3u);
}

TEST_P(StoreTest, ALabelResumesWhereItsLastRunLeftItUnlessItsValuesWereSetSince) {
  const std::string url = newUrl();
  auto s = open(url);
  ASSERT_TRUE(s);
  auto first = s->beginRun("line1", "/a.hd", counterAt(1), "2026-03-01 08:00:00");
  ASSERT_TRUE(first);
  ASSERT_TRUE(s->commitSent(first->run, 1, "2026-03-01 08:00:01", "[]", counterAt(2), {}));
  // The program dies here: the run never ends.
  s.reset();

  struct Case {
    int doc;  // the counter the document holds when the next run begins
    bool newStart;
    std::string resume;
  };
  const Case cases[] = {
      {1, false, counterAt(2)},  // the document as it was: it goes on from the store
      {2, false, ""},            // written back (--save-back): it already holds the store's values
      {50, true, ""},            // set on purpose: a new start from its own values
      {50, false, ""},           // ... which are now its origin
  };
  s = open(url);
  for (const auto& c : cases) {
    auto r = s->beginRun("line1", "/a.hd", counterAt(c.doc), "2026-03-01 09:00:00");
    ASSERT_TRUE(r) << s->error();
    EXPECT_EQ(r->newStart, c.newStart) << c.doc;
    EXPECT_EQ(r->resume, c.resume) << c.doc;
    // Let go on (a start the recorder refuses leaves the label's record as it was).
    if (r->newStart) ASSERT_TRUE(s->startTaken("/a.hd", counterAt(c.doc), r->start, "2026-03-01 09:00:00"));
    ASSERT_TRUE(s->endRun(r->run, "completed", "2026-03-01 09:00:01"));
  }
  // The killed run was closed by the next one: its print is uncertain, and said so; the run
  // keeps where it started and its print where it left the label.
  EXPECT_EQ(states(*s, first->run), (std::vector<std::string>{"1:uncertain"}));
  auto again = s->beginRun("line1", "/a.hd", counterAt(50), "2026-03-01 10:00:00");
  EXPECT_EQ(again->uncertainBefore, 1);
  EXPECT_EQ(again->history, (std::vector<std::pair<std::string, std::string>>{{counterAt(1), counterAt(2)}}));
  ASSERT_TRUE(s->endRun(again->run, "completed", "2026-03-01 10:00:01"));

  // While a program prints the label's counters another is refused, told which station holds it.
  auto station2 = open(url);
  auto other = station2->beginRun("line2", "/a.hd", counterAt(50), "2026-03-01 10:00:02");
  ASSERT_TRUE(other && other->heldBy.empty()) << station2->error();
  ASSERT_TRUE(station2->commitSent(other->run, 1, "2026-03-01 10:00:03", "[]", counterAt(51), {}));
  auto refused = s->beginRun("line1", "/a.hd", counterAt(50), "2026-03-01 10:00:04");
  ASSERT_TRUE(refused) << s->error();
  EXPECT_EQ(refused->run, 0);
  EXPECT_EQ(refused->heldBy, "line2");
  EXPECT_EQ(refused->heldSince, "2026-03-01 10:00:02");
  // A label with no counters or rows of its own (a pool's codes) prints on several stations.
  ASSERT_TRUE(s->beginRun("line1", "/pool.hd", "{}", "2026-03-01 10:00:04")->heldBy.empty());
  auto shared = station2->beginRun("line2", "/pool.hd", "{}", "2026-03-01 10:00:04");
  EXPECT_TRUE(shared->heldBy.empty() && shared->run > 0);
  EXPECT_EQ(states(*s, other->run), (std::vector<std::string>{"1:sent"}));
  // A station that dies is seen to have died, on a shared PostgreSQL as on one SQLite file: the
  // next program that opens the store ends its run, whatever it prints.
  station2.reset();
  auto third = open(url);
  for (int i = 0; i < 100 && states(*third, other->run) != std::vector<std::string>{"1:uncertain"}; ++i) {
    // The server lets go of a connection's locks a moment after the connection closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(third->settleLostRuns("2026-03-01 10:00:05")) << third->error();
  }
  EXPECT_EQ(states(*third, other->run), (std::vector<std::string>{"1:uncertain"}));
  auto mine = s->beginRun("line1", "/a.hd", counterAt(50), "2026-03-01 10:00:06");
  EXPECT_TRUE(mine->heldBy.empty() && mine->run > 0);
  EXPECT_EQ(mine->resume, counterAt(51));
}

TEST_P(StoreTest, ALabelIsKnownByItsIdentityAndAFileWithoutOneByItsNames) {
  const std::string url = newUrl();
  auto s = open(url);
  const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
  // A file that holds an identity is that label, and its path and file point at it.
  EXPECT_EQ(*s->labelFor(a, {"path:/x.hd", "file:1:2"}, b), a);
  struct Case {
    std::vector<std::string> names;
    std::string want;
  } cases[] = {
      {{"path:/x.hd", "file:9:9"}, a},  // the path (the label copied back over itself)
      {{"path:/y.hd", "file:1:2"}, a},  // the file (a hard link)
      {{"path:/z.hd", "file:3:3"}, c},  // neither: a new label
      {{"path:/z.hd"}, c},              // ... known from then on
  };
  for (const auto& k : cases) EXPECT_EQ(*s->labelFor("", k.names, c), k.want) << k.names[0];

}

TEST_P(StoreTest, APoolHandsOutEachCodeOnceAndKeepsWhatDiedWithARunAsUncertain) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  auto imported = s->importCodes("gtin", {"C1", "C2", "C1", "C3"});
  ASSERT_TRUE(imported) << s->error();
  EXPECT_EQ(imported->imported, 3);
  EXPECT_EQ(imported->refused, 1);
  imported = s->importCodes("gtin", {"C3", "C4"});
  EXPECT_EQ(imported->imported, 1);
  EXPECT_EQ(imported->refused, 1);
  ASSERT_TRUE(s->importCodes("other", {"C1"}));  // pools are apart: the same code is another pool's own
  EXPECT_EQ(*s->pools(), (std::vector<std::string>{"gtin", "other"}));

  auto run = s->beginRun("line1", "/a.hd", "[]", "2026-03-01 08:00:00");
  auto c1 = s->takeCode("gtin", run->run, "2026-03-01 08:00:01");
  auto c2 = s->takeCode("gtin", run->run, "2026-03-01 08:00:02");
  ASSERT_TRUE(c1 && c2) << s->error();
  EXPECT_EQ(c1->code, "C1");
  EXPECT_EQ(c2->code, "C2");
  ASSERT_TRUE(s->releaseCode(c2->id));  // its print was not made
  auto again = s->takeCode("gtin", run->run, "2026-03-01 08:00:03");
  EXPECT_EQ(again->code, "C2");
  ASSERT_TRUE(s->commitSent(run->run, 1, "2026-03-01 08:00:03", "[]", "[]", {c1->id}));
  ASSERT_TRUE(s->commitSent(run->run, 2, "2026-03-01 08:00:04", "[]", "[]", {again->id}));
  ASSERT_TRUE(s->commitPrinted(run->run, 1, 1));
  auto c3 = s->takeCode("gtin", run->run, "2026-03-01 08:00:05");  // taken, then the program died
  ASSERT_TRUE(c3);
  PoolStatus st = *s->poolStatus("gtin");
  EXPECT_EQ(st.free, 1);
  EXPECT_EQ(st.sent, 2);
  EXPECT_EQ(st.printed, 1);
  ASSERT_TRUE(s->endRun(run->run, "lost", "2026-03-01 08:01:00"));
  // Print 2's code went out unconfirmed; C3 had no print record yet, so it never left: free again.
  st = *s->poolStatus("gtin");
  EXPECT_EQ(st.uncertain, 1);
  EXPECT_EQ(st.free, 2);
  EXPECT_EQ(st.total(), 4);

  ReportFilter f;
  f.pool = "gtin";
  auto rows = *s->report(f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].codes, (std::vector<std::string>{"C1"}));
  EXPECT_EQ(rows[1].state, "uncertain");

  auto run2 = s->beginRun("line1", "/a.hd", "[]", "2026-03-01 09:00:00");
  EXPECT_EQ(s->takeCode("gtin", run2->run, "t")->code, "C3");
  EXPECT_EQ(s->takeCode("gtin", run2->run, "t")->code, "C4");
  EXPECT_FALSE(s->takeCode("gtin", run2->run, "t"));
  EXPECT_EQ(s->error(), "") << "an empty pool is no failure";
  EXPECT_EQ(s->poolStatus("nothing")->total(), 0);
}

TEST_P(StoreTest, StationsTakingFromOnePoolAtOnceNeverGetTheSameCode) {
  const std::string url = newUrl();
  {
    auto s = open(url);
    std::vector<std::string> codes;
    for (int i = 0; i < 400; ++i) codes.push_back("K" + std::to_string(i));
    ASSERT_TRUE(s->importCodes("p", codes));
  }
  constexpr int kStations = 4;
  std::vector<std::vector<std::string>> got(kStations);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Every station lives until all are done: a station that is gone has its run ended by the next
  // one that begins, and the codes it took for prints never recorded go back to the pool.
  std::vector<std::unique_ptr<JobStore>> stores(kStations);
  for (int k = 0; k < kStations; ++k)
    threads.emplace_back([&, k] {
      std::string error;
      auto& s = stores[static_cast<std::size_t>(k)];
      s = JobStore::open(url, &error);
      auto failed = [&](const std::string& why) {
        ++failures;
        ADD_FAILURE() << why;
      };
      if (!s) return failed(error);
      auto run = s->beginRun("st" + std::to_string(k), "/a.hd", "[]", "t");
      if (!run) return failed(s->error());
      while (auto c = s->takeCode("p", run->run, "t")) got[static_cast<std::size_t>(k)].push_back(c->code);
      if (!s->error().empty()) failed(s->error());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::set<std::string> all;
  std::size_t total = 0;
  for (const auto& g : got) {
    total += g.size();
    all.insert(g.begin(), g.end());
  }
  EXPECT_EQ(total, 400u);
  EXPECT_EQ(all.size(), 400u);
}

TEST_P(StoreTest, AStoreOfTheFirstSchemaOpensInThisBuildWithItsRecordKept) {
  const std::string url = newUrl();
  {
    auto s = open(url, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->schemaVersion(), 1);
  }
  // What a build of the first schema wrote: a run, its print, where the document stood (its
  // values named by element index, as that build named them) and a pool.
  const std::string rows = R"(
INSERT INTO runs (station, document, started, ended, ending) VALUES ('line1', '/a.hd', '2026-03-01 08:00:00', '2026-03-01 08:01:00', 'completed');
INSERT INTO prints (run_id, station, document, number, sent_at, state, machines, texts) VALUES (1, 'line1', '/a.hd', 1, '2026-03-01 08:00:01', 'printed', 1, '[{"text":"A"}]');
INSERT INTO documents (document, origin, state, updated) VALUES ('/a.hd', '[{"e":2,"k":3,"n":0,"v":1}]', '[{"e":2,"k":3,"n":1,"v":3}]', '2026-03-01 08:00:01');
INSERT INTO codes (pool, code) VALUES ('p', 'X1');
INSERT INTO codes (pool, code) VALUES ('p', 'X2');
)";
  const std::string file = (dir / "rows.sql").string();
  {
    std::ofstream(file) << rows;
  }
  if (GetParam() == Backend::Postgresql) {
    const std::string db = url.substr(url.find(":///") + 4, url.find('?') - url.find(":///") - 4);
    ASSERT_TRUE(server->sqlFile(db, file));
  } else {
    ASSERT_EQ(std::system(("sqlite3 '" + url.substr(7) + "' < '" + file + "'").c_str()), 0);
  }
  // Reading changes nothing, not even the schema: the next program that writes takes the steps.
  std::string error;
  EXPECT_FALSE(JobStore::open(url, StoreAccess::Read, &error));
  EXPECT_NE(error.find("marquill-cli store init, or the next print run or pool import on it, brings it up to date"), std::string::npos) << error;
  auto s = open(url);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->schemaVersion(), JobStore::latestSchema());
  EXPECT_EQ(states(*s, 1), (std::vector<std::string>{"1:printed"}));
  // The document, known by its path then, takes an identity and goes on where it stood.
  const std::string id(32, 'd');
  EXPECT_EQ(*s->labelFor("", {"path:/a.hd"}, id), id);
  auto run = s->beginRun({"line1", id, "/a.hd", R"({"counter#0":{"n":0,"v":1}})", "2026-03-02 08:00:00"});
  ASSERT_TRUE(run) << s->error();
  EXPECT_EQ(run->resume, R"({"counter#0":{"n":1,"v":3}})");
  auto code = s->takeCode("p", run->run, "2026-03-02 08:00:01");
  ASSERT_TRUE(code) << s->error();
  EXPECT_EQ(code->code, "X1");
  EXPECT_EQ(s->poolStatus("p")->free, 1);
  s.reset();
  EXPECT_TRUE(open(url)) << "opening again takes no step twice";
}

TEST_P(StoreTest, OnlyCreateMakesAStoreAndReadingChangesNothing) {
  const bool pg = GetParam() == Backend::Postgresql;
  // A database that is not a store yet: an empty PostgreSQL database, a file that is not there
  // (in a folder that is not there either, as on a share that is not mounted).
  const std::string url = pg ? server->newDatabase("bare" + std::to_string(++databases))
                             : "sqlite:" + (dir / "share" / "line" / "store.db").string();
  for (StoreAccess access : {StoreAccess::Read, StoreAccess::Write}) {
    std::string error;
    EXPECT_FALSE(JobStore::open(url, access, &error));
    EXPECT_NE(error.find("no such store"), std::string::npos) << error;
  }
  if (!pg) EXPECT_FALSE(std::filesystem::exists(dir / "share")) << "a store that is not there is not made";
  std::string error;
  auto made = JobStore::open(url, StoreAccess::Create, &error);
  ASSERT_TRUE(made) << error;
  EXPECT_TRUE(made->created());
  ASSERT_TRUE(made->importCodes("gs1", {"C1"}));
  made.reset();
  if (!pg) {
    // Every pool's codes are in it: the folders it made and the file are the user's alone.
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(dir / "share").permissions(), perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir / "share" / "line").permissions(), perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir / "share" / "line" / "store.db").permissions(),
              perms::owner_read | perms::owner_write);
  }
  for (StoreAccess access : {StoreAccess::Read, StoreAccess::Write, StoreAccess::Create}) {
    auto s = JobStore::open(url, access, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(s->created());
    EXPECT_EQ(s->poolStatus("gs1")->free, 1);
  }
  // A store opened to be read cannot be written through.
  auto reader = JobStore::open(url, StoreAccess::Read, &error);
  if (!pg) EXPECT_FALSE(reader->importCodes("gs1", {"C2"}));
}

// A station's fields: the last value set for each name, per station, across connections.
TEST_P(StoreTest, AStationsFieldsKeepTheLastValueSet) {
  const std::string url = newUrl();
  {
    auto s = open(url);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->putField("line1", "lot", "A100", "2026-03-01 08:00:00")) << s->error();
    ASSERT_TRUE(s->putField("line1", "lot", "B200 批号", "2026-03-01 09:00:00")) << s->error();
    ASSERT_TRUE(s->putField("line1", "best", "2027-01", "2026-03-01 09:00:00"));
    ASSERT_TRUE(s->putField("line2", "lot", "other", "2026-03-01 09:00:00"));
  }
  auto s = open(url);
  ASSERT_TRUE(s);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(s->fields("line1"), (Fields{{"best", "2027-01"}, {"lot", "B200 批号"}}));
  EXPECT_EQ(s->fields("line2"), (Fields{{"lot", "other"}}));
  EXPECT_EQ(s->fields("line3"), Fields{});
}

TEST_P(StoreTest, AReadOnlyRoleReadsTheRecordAndThePools) {
  if (GetParam() != Backend::Postgresql) GTEST_SKIP() << "roles are PostgreSQL's";
  const std::string name = "ro" + std::to_string(++databases);
  const std::string url = server->newDatabase(name);
  {
    auto s = open(url);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->importCodes("gs1", {"C1", "C2"}));
    auto run = s->beginRun("line1", "/a.hd", "[]", "2026-03-01 08:00:00");
    ASSERT_TRUE(s->commitSent(run->run, 1, "2026-03-01 08:00:01", R"([{"text":"A"}])", "[]", {}));
  }
  ASSERT_TRUE(server->sql(name, "CREATE ROLE quality LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO quality"));
  std::string error;
  auto s = JobStore::open(server->url(name, "quality"), StoreAccess::Read, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->poolStatus("gs1")->free, 2);
  EXPECT_EQ(states(*s), (std::vector<std::string>{"1:sent"}));
  EXPECT_EQ(*s->pools(), (std::vector<std::string>{"gs1"}));
  EXPECT_FALSE(s->importCodes("gs1", {"C3"})) << "the role may not write";
  // A role that may not even read is told so, not told there is no store.
  ASSERT_TRUE(server->sql(name, "CREATE ROLE visitor LOGIN"));
  EXPECT_FALSE(JobStore::open(server->url(name, "visitor"), StoreAccess::Read, &error));
  EXPECT_NE(error.find("permission denied"), std::string::npos) << error;
}

TEST_P(StoreTest, APoolNameIsOneLineOfText) {
  auto s = open(newUrl());
  ASSERT_TRUE(s);
  for (const char* name : {"", "gs1\nlot", "gs1\r", "a\tb"}) {
    EXPECT_FALSE(s->importCodes(name, {"C1"})) << name;
    EXPECT_FALSE(s->error().empty());
  }
  EXPECT_TRUE(s->pools()->empty());
  EXPECT_TRUE(s->importCodes("批次 1", {"C1"}));
}

TEST(StoreOpenTest, TheDefaultStoreOfAnEarlierBuildIsMadeTheUsersAlone) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_store_modes_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  using std::filesystem::perms;
  const auto open644 = [](const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::permissions(file.parent_path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                         perms::others_read | perms::others_exec);
    std::string error;
    ASSERT_TRUE(JobStore::open("sqlite:" + file.string(), StoreAccess::Create, &error)) << error;
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  };
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string kept = old ? old : "";
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  const auto ours = dir / "state" / "marquill" / "marquill.db", shared = dir / "shared" / "line.db";
  open644(ours);
  open644(shared);
  std::string error;
  EXPECT_TRUE(JobStore::open(defaultStoreUrl(), accessToRecord(defaultStoreUrl()), &error)) << error;
  EXPECT_TRUE(JobStore::open("sqlite:" + shared.string(), StoreAccess::Write, &error)) << error;
  if (old) ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(std::filesystem::status(ours).permissions(), perms::owner_read | perms::owner_write);
  EXPECT_EQ(std::filesystem::status(ours.parent_path()).permissions(), perms::owner_all);
  // A store named on purpose keeps the modes its owner gave it.
  EXPECT_EQ(std::filesystem::status(shared).permissions() & perms::others_read, perms::others_read);
  std::filesystem::remove_all(dir);
}

TEST(StoreOpenTest, ThePathIsOpenedAsWrittenAndADamagedStoreIsNotWritten) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_store_open_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // A quote, a blank, '?' and '%' are part of the name, not the end of it.
  const std::string odd = (dir / "line \"3\"?x=1%20.db").string();
  std::string error;
  ASSERT_TRUE(JobStore::open("sqlite:" + odd, StoreAccess::Create, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "only the file named, no other";

  const std::string path = (dir / "damaged.db").string();
  {
    auto s = JobStore::open("sqlite:" + path, StoreAccess::Create, &error);
    ASSERT_TRUE(s) << error;
    std::vector<std::string> codes;
    for (int i = 0; i < 5000; ++i) codes.push_back("CODE-" + std::to_string(i));
    ASSERT_TRUE(s->importCodes("gs1", codes));
  }
  {
    // Pages in the middle of the file overwritten, as a failing disk or a copy cut short leaves it.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(f);
    std::fseek(f, 4096 * 6, SEEK_SET);
    const std::string junk(4096 * 3, '\x5a');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  EXPECT_FALSE(JobStore::open("sqlite:" + path, StoreAccess::Write, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgresql), test::backendName);

TEST(StoreUrlTest, NamesTheBackEndOrSaysWhatIsWrong) {
  struct Case {
    const char* url;
    bool ok;
    StoreUrl::Kind kind;
    const char* target;
  };
  const Case cases[] = {
      {"sqlite:/var/lib/m.db", true, StoreUrl::Kind::Sqlite, "/var/lib/m.db"},
      {"sqlite:///var/lib/m.db", true, StoreUrl::Kind::Sqlite, "/var/lib/m.db"},
      {"sqlite:/var/lib/a \"b\".db", true, StoreUrl::Kind::Sqlite, "/var/lib/a \"b\".db"},
      {"sqlite:rel.db", false, {}, ""},  // another file in every folder the program starts from
      {"sqlite:../state/m.db", false, {}, ""},
      {"postgresql://plant@db1/marquill", true, StoreUrl::Kind::Postgresql, "postgresql://plant@db1/marquill"},
      {"postgres:///m?host=/run/pg", true, StoreUrl::Kind::Postgresql, "postgres:///m?host=/run/pg"},
      {"sqlite:", false, {}, ""},
      {"mysql://x", false, {}, ""},
      // A password never goes in the address (it is kept in settings and shown in messages).
      {"postgresql://plant:secret@db1/marquill", false, {}, ""},
      {"postgresql://db1/marquill?sslmode=require&password=secret", false, {}, ""},
      // ... however it is spelt: libpq decodes the names of the parameters and reads "u:p@" first.
      {"postgresql://db1/marquill?%70assword=Secr3t", false, {}, ""},
      {"postgresql://db1/marquill?sslmode=require&pass%77ord=", false, {}, ""},
      {"postgresql://db1/marquill?%50assword=x", true, StoreUrl::Kind::Postgresql, "postgresql://db1/marquill?%50assword=x"},
      {"postgresql://?user=plant:Secr3t@db1/marquill", false, {}, ""},
      {"postgresql://plant%3Ax@db1/marquill", true, StoreUrl::Kind::Postgresql, "postgresql://plant%3Ax@db1/marquill"},
      {"postgresql://plant@db1:5433/marquill?sslmode=require", true, StoreUrl::Kind::Postgresql,
       "postgresql://plant@db1:5433/marquill?sslmode=require"},
      {"/tmp/m.db", false, {}, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto u = StoreUrl::parse(c.url, &error);
    EXPECT_EQ(u.has_value(), c.ok) << c.url;
    if (!u) {
      EXPECT_FALSE(error.empty()) << c.url;
      continue;
    }
    EXPECT_EQ(u->kind, c.kind) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
}

TEST(StoreUrlTest, MessagesShowTheAddressWithoutItsOptions) {
  std::string error;
  EXPECT_FALSE(JobStore::open("postgresql:///nodb?host=/nonexistent-mq&sslkey=/secret/k.pem", StoreAccess::Read, &error));
  EXPECT_NE(error.find("postgresql:///nodb"), std::string::npos) << error;
  EXPECT_EQ(error.find("sslkey"), std::string::npos) << error;
  EXPECT_EQ(error.find("/secret"), std::string::npos) << error;
  EXPECT_FALSE(StoreUrl::parse("mysql://db1/m?token=abc", &error));
  EXPECT_EQ(error.find("token"), std::string::npos) << error;
}

TEST(StoreUrlTest, APostgresqlConnectionGivesUpAfterTenSecondsUnlessTheUriSaysOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://plant@db1/marquill", "postgresql://plant@db1/marquill?connect_timeout=10"},
      {"postgres:///m?host=/run/pg", "postgres:///m?host=/run/pg&connect_timeout=10"},
      {"postgresql://db1/m?connect_timeout=3", "postgresql://db1/m?connect_timeout=3"},
      {"sqlite:/var/lib/m.db", "/var/lib/m.db"},
  };
  for (const auto& [url, connect] : cases) EXPECT_EQ(StoreUrl::parse(url, nullptr)->connectString(), connect) << url;
}

TEST(StoreUrlTest, TheOptionTheEnvironmentTheSettingThenTheDefault) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_store_url_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string ini = (dir / "ComConfig.ini").string();
  {
    FILE* f = std::fopen(ini.c_str(), "w");
    std::fputs("[Store]\nUrl=sqlite:/from/setting.db\nStation=press-3\n", f);
    std::fclose(f);
  }
  ::unsetenv("MARQUILL_STORE");
  ::setenv("XDG_STATE_HOME", "/state", 1);
  EXPECT_EQ(chooseStoreUrl("", ini), "sqlite:/from/setting.db");
  EXPECT_EQ(chooseStoreUrl("", (dir / "none.ini").string()), "sqlite:/state/marquill/marquill.db");
  ::setenv("MARQUILL_STORE", "postgresql:///env", 1);
  EXPECT_EQ(chooseStoreUrl("", ini), "postgresql:///env");
  EXPECT_EQ(chooseStoreUrl("sqlite:/given.db", ini), "sqlite:/given.db");
  ::unsetenv("MARQUILL_STORE");
  EXPECT_EQ(chooseStation("", ini), "press-3");
  EXPECT_EQ(chooseStation("given", ini), "given");
  EXPECT_FALSE(chooseStation("", (dir / "none.ini").string()).empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
