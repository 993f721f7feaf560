// The job store against the line it guards: the write-ahead commit of one print (sent, then
// printed) on SQLite (WAL, synchronous FULL) and on a local PostgreSQL, as a share of the time the
// 65 mm label's data frame takes on the wire at 115 200 bit/s; and codes handed out per second by
// one PostgreSQL pool to four stations taking at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "print/Frames.h"
#include "print/PrintData.h"
#include "store/JobStore.h"
#include "tests/store/PrivatePostgres.h"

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
