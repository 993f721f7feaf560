// The job store's calls within their deadline, on the store's own thread: a lock another program
// holds, a relay to PostgreSQL that stops answering, a server that restarts between runs or is
// down for one. A call that cannot finish in time fails with the reason; the next call, once the
// store is there again, goes through on a connection opened again.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/Clock.h"
#include "store/JobRecorder.h"
#include "store/JobStore.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/Relay.h"

namespace mq {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class StoreDeadline : public ::testing::Test {
 protected:
  static inline test::PrivatePostgres* server = nullptr;
  static void SetUpTestSuite() {
    if (!server && test::PrivatePostgres::missing().empty()) server = new test::PrivatePostgres;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  bool needPostgres() {
    if (!test::PrivatePostgres::missing().empty()) return false;
    EXPECT_TRUE(server && server->ok()) << "the private PostgreSQL did not start";
    return server && server->ok();
  }
  std::unique_ptr<JobStore> open(const std::string& url) {
    std::string error;
    auto s = JobStore::open(url, StoreAccess::Create, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  // One run begun and ended, timed.
  bool oneRun(JobRecorder& r, std::chrono::milliseconds* took = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = r.begin("/label.hd", "[]") && r.end("completed");
    if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    return ok;
  }

  fs::path dir = fs::temp_directory_path() / ("mq_store_deadline_" + std::to_string(::getpid()));
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
};

TEST_F(StoreDeadline, ALockAnotherProgramHoldsFailsTheCallAtItsDeadlineAndTheNextOneGoesThrough) {
  struct Case {
    const char* name;
    bool postgres;
    const char* why;  // what the failure says
  } cases[] = {
      {"SQLite write lock", false, "locked"},
      {"PostgreSQL table lock", true, "timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.postgres && !needPostgres()) continue;
    const std::string url = c.postgres ? server->newDatabase("locked") : "sqlite:" + (dir / "locked.db").string();
    auto store = open(url);
    ASSERT_TRUE(store);
    JobRecorder recorder(*store, clock, "st1");
    recorder.setDeadline(300ms);
    ASSERT_TRUE(oneRun(recorder)) << recorder.error();

    // Another program takes the lock and keeps it.
    std::function<void()> release;
    if (c.postgres) {
      PGconn* other = PQconnectdb(url.substr(0, url.find('?')).append("?host=" + server->socketDir() + "&user=marquill").c_str());
      PQclear(PQexec(other, "BEGIN"));
      PGresult* r = PQexec(other, "LOCK TABLE runs IN ACCESS EXCLUSIVE MODE");
      ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(other);
      PQclear(r);
      release = [other] { PQfinish(other); };
    } else {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open((dir / "locked.db").c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
      release = [other] { sqlite3_close_v2(other); };
    }
    std::chrono::milliseconds took{};
    EXPECT_FALSE(oneRun(recorder, &took));
    EXPECT_NE(recorder.error().find(c.why), std::string::npos) << recorder.error();
    // Timing is what this checks: the deadline, not the 30 s a busy store was once waited for.
    EXPECT_LT(took, 5s);
    release();
    EXPECT_TRUE(oneRun(recorder)) << recorder.error();
  }
}

TEST_F(StoreDeadline, AServerThatRestartsOrIsDownForARunIsFoundAgainByTheNextRun) {
  if (!needPostgres()) GTEST_SKIP() << test::PrivatePostgres::missing();
  auto store = open(server->newDatabase("restart"));
  ASSERT_TRUE(store);
  JobRecorder recorder(*store, clock, "st1");
  recorder.setDeadline(1000ms);
  ASSERT_TRUE(oneRun(recorder)) << recorder.error();
  // Restarted between two runs: the connection the program kept is gone, and the next run opens
  // another instead of being refused.
  ASSERT_TRUE(server->stop());
  ASSERT_TRUE(server->start());
  EXPECT_TRUE(oneRun(recorder)) << recorder.error();
  // Down for a run: that run is refused with the reason, the one after it goes through.
  ASSERT_TRUE(server->stop());
  EXPECT_FALSE(oneRun(recorder));
  EXPECT_FALSE(recorder.error().empty());
  ASSERT_TRUE(server->start());
  EXPECT_TRUE(oneRun(recorder)) << recorder.error();
}

TEST_F(StoreDeadline, ARelayThatStopsAnsweringIsBrokenOffAtTheDeadlineAndTheStoreIsFoundAgainAfterIt) {
  if (!needPostgres()) GTEST_SKIP() << test::PrivatePostgres::missing();
  if (!test::PostgresRelay::missing().empty()) GTEST_SKIP() << test::PostgresRelay::missing();
  server->newDatabase("relayed");
  test::PostgresRelay relay(*server);
  ASSERT_TRUE(relay.ok());
  auto store = open(relay.url("relayed"));
  ASSERT_TRUE(store);
  JobRecorder recorder(*store, clock, "st1");
  recorder.setDeadline(300ms);
  ASSERT_TRUE(oneRun(recorder)) << recorder.error();
  relay.freeze();
  std::chrono::milliseconds took{};
  EXPECT_FALSE(oneRun(recorder, &took));
  EXPECT_LT(took, 5s);
  EXPECT_FALSE(recorder.error().empty());
  relay.thaw();
  EXPECT_TRUE(oneRun(recorder)) << recorder.error();
}

TEST_F(StoreDeadline, APrintWhoseRecordCameTooLateIsWithdrawnWithItsCodesAndValues) {
  for (bool postgres : {false, true}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
    if (postgres && !needPostgres()) continue;
    auto store = open(postgres ? server->newDatabase("late") : "sqlite:" + (dir / "late.db").string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->importCodes("gs1", {"A1", "A2", "A3"}));
    auto run = store->beginRun("st1", "/label.hd", R"({"v":0})", "2026-03-01 08:30:00");
    ASSERT_TRUE(run) << store->error();
    auto c1 = store->takeCode("gs1", run->run, "t"), c2 = store->takeCode("gs1", run->run, "t");
    ASSERT_TRUE(c1 && c2);
    // Print 1 was recorded (its answer came too late); print 2's record never got through.
    ASSERT_TRUE(store->commitSent(run->run, 1, "t", "[]", R"({"v":1})", {c1->id}));
    ASSERT_TRUE(store->withdrawSent(run->run, 1, R"({"v":1})", R"({"v":0})", {c1->id}));
    ASSERT_TRUE(store->withdrawSent(run->run, 2, R"({"v":2})", R"({"v":1})", {c2->id}));
    const auto rows = store->report({});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].state, "withdrawn");
    EXPECT_TRUE((*rows)[0].codes.empty());
    EXPECT_EQ(store->poolStatus("gs1")->free, 3);
    EXPECT_EQ(store->documentState("/label.hd").value_or(""), R"({"v":0})");
    // Nothing of the two is left uncertain when the run ends.
    ASSERT_TRUE(store->endRun(run->run, "record failed", "t"));
    EXPECT_EQ(store->poolStatus("gs1")->uncertain, 0);
  }
}

}  // namespace
}  // namespace mq
