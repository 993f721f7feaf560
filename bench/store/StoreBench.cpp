// The job store against the line it guards: the write-ahead commit of one print (sent, then
// printed) on SQLite (WAL, synchronous FULL) and on a local PostgreSQL, as a share of the time the
// 65 mm label's data frame takes on the wire at 115 200 bit/s; and codes handed out per second by
// one PostgreSQL pool to four stations taking at once; and the same commit deep into a long run
// (print 1, 10 000 and 1 000 000, the earlier prints written in bulk), as a ratio to its cost at
// the run's first print.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "print/Frames.h"
#include "print/PrintData.h"
#include "store/JobStore.h"
#include "tests/support/PrivatePostgres.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

double frameWireSeconds() {
  PrintOptions options;  // one head, the 65 mm edit width a new document has
  const auto geometry = printGeometry(options, LabelGeometry{});
  return static_cast<double>(dataFrameSize(*geometry)) * 10.0 / 115200.0;
}

test::PrivatePostgres& server() {
  static test::PrivatePostgres s;
  return s;
}

std::string url(bool postgres, const std::string& name) {
  if (postgres) return server().newDatabase(name);
  const fs::path dir = fs::temp_directory_path() / ("mq_bench_store_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return "sqlite:" + (dir / (name + ".db")).string();
}

const std::string kTexts = R"([{"element":2,"kind":"counter","text":"000124"},{"element":4,"kind":"caption","text":"LOT000124"}])";
const std::string kState = R"([{"e":1,"k":3,"n":1,"v":125},{"e":3,"k":7,"n":[0,1,0],"v":[0,125,0]}])";

void commitCost(benchmark::State& state, bool postgres) {
  if (postgres && !server().ok()) return state.SkipWithError(("no PostgreSQL: " + test::PrivatePostgres::missing()).c_str());
  static int n = 0;
  std::string error;
  auto store = JobStore::open(url(postgres, "commit" + std::to_string(++n)), &error);
  if (!store) return state.SkipWithError(error.c_str());
  auto run = store->beginRun("bench", "/bench.hd", "[]", "2026-12-24 10:00:00");
  int32_t number = 0;
  for (auto _ : state) {
    ++number;
    if (!store->commitSent(run->run, number, "2026-12-24 10:00:01", kTexts, kState, {}) ||
        !store->commitPrinted(run->run, number, 1))
      return state.SkipWithError(store->error().c_str());
  }
  state.counters["share_of_wire"] = benchmark::Counter(frameWireSeconds() * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_CommitSqlite(benchmark::State& state) { commitCost(state, false); }
void BM_CommitPostgresql(benchmark::State& state) { commitCost(state, true); }
BENCHMARK(BM_CommitSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommitPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();

// The run's first `earlier` prints, written straight into the store in one statement, all printed.
bool bulkPrints(bool postgres, const std::string& storeUrl, int64_t run, int64_t earlier, std::string& error) {
  const std::string sql = "INSERT INTO prints (run_id, station, document, number, sent_at, state, machines, texts) "
                          "SELECT " + std::to_string(run) + ", 'bench', '/bench.hd', x, '2026-12-24 09:00:00', 'printed', 1, '" +
                          kTexts + "' FROM ";
  if (postgres) {
    PGconn* c = PQconnectdb(storeUrl.c_str());
    PGresult* r = PQexec(c, (sql + "generate_series(1, " + std::to_string(earlier) + ") AS x").c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = PQerrorMessage(c);
    PQclear(r);
    if (ok) PQclear(PQexec(c, "ANALYZE prints"));
    PQfinish(c);
    return ok;
  }
  sqlite3* db = nullptr;
  sqlite3_open(storeUrl.substr(7).c_str(), &db);
  char* message = nullptr;
  const bool ok =
      sqlite3_exec(db, ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                        std::to_string(earlier) + ") " + sql + "n")
                           .c_str(),
                   nullptr, nullptr, &message) == SQLITE_OK;
  if (!ok) error = message ? message : "sqlite";
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

// One print committed sent and then printed at print state.range(0) of a run.
void commitDeep(benchmark::State& state, bool postgres) {
  if (postgres && !server().ok()) return state.SkipWithError(("no PostgreSQL: " + test::PrivatePostgres::missing()).c_str());
  static int n = 0;
  const int64_t at = state.range(0);
  const std::string u = url(postgres, "deep" + std::to_string(++n));
  std::string error;
  auto store = JobStore::open(u, &error);
  if (!store) return state.SkipWithError(error.c_str());
  auto run = store->beginRun("bench", "/bench.hd", "[]", "2026-12-24 09:00:00");
  if (!run) return state.SkipWithError(store->error().c_str());
  if (at > 1 && !bulkPrints(postgres, u, run->run, at - 1, error)) return state.SkipWithError(error.c_str());
  int32_t number = static_cast<int32_t>(at) - 1;
  const auto begun = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ++number;
    if (!store->commitSent(run->run, number, "2026-12-24 10:00:01", kTexts, kState, {}) ||
        !store->commitPrinted(run->run, number, 1))
      return state.SkipWithError(store->error().c_str());
  }
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() /
                      static_cast<double>(std::max<int64_t>(1, state.iterations()));
  // The arguments run in order, the first print first: the deeper ones say how many times its cost
  // they take.
  static std::map<bool, double> first;
  if (at == 1) first[postgres] = each;
  if (first.count(postgres) && first[postgres] > 0) state.counters["vs_print_1"] = each / first[postgres];
}
void BM_CommitDeepSqlite(benchmark::State& state) { commitDeep(state, false); }
void BM_CommitDeepPostgresql(benchmark::State& state) { commitDeep(state, true); }
BENCHMARK(BM_CommitDeepSqlite)->Arg(1)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CommitDeepPostgresql)->Arg(1)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Four stations, each its own connection, take codes from one pool until it is empty.
void BM_PoolFourStations(benchmark::State& state) {
  if (!server().ok()) return state.SkipWithError(("no PostgreSQL: " + test::PrivatePostgres::missing()).c_str());
  constexpr int kStations = 4, kCodes = 4000;
  static int n = 0;
  int64_t handed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string u = url(true, "pool" + std::to_string(++n));
    std::string error;
    {
      auto s = JobStore::open(u, &error);
      std::vector<std::string> codes;
      for (int i = 0; i < kCodes; ++i) codes.push_back("0104012345" + std::to_string(100000 + i));
      if (!s || !s->importCodes("gs1", codes)) return state.SkipWithError("cannot fill the pool");
    }
    std::vector<std::unique_ptr<JobStore>> stations;
    std::vector<int64_t> runs;
    for (int k = 0; k < kStations; ++k) {
      stations.push_back(JobStore::open(u, &error));
      runs.push_back(stations.back()->beginRun("st" + std::to_string(k), "/bench.hd", "[]", "t")->run);
    }
    std::atomic<int64_t> taken{0};
    state.ResumeTiming();
    std::vector<std::thread> threads;
    for (int k = 0; k < kStations; ++k)
      threads.emplace_back([&, k] {
        while (stations[k]->takeCode("gs1", runs[k], "2026-12-24 10:00:01")) taken.fetch_add(1);
      });
    for (auto& t : threads) t.join();
    handed += taken.load();
  }
  state.counters["codes_per_second"] = benchmark::Counter(static_cast<double>(handed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoolFourStations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace mq
