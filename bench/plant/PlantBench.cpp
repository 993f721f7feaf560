// A plant on one PostgreSQL store: N stations, each a program of its own (marquill-cli print)
// printing from its own simulated machine at a 100 ms trigger, 8 of them taking codes from one
// shared pool. Reported: the line's pace the stations keep (prints a second against the
// trigger's 10), the store's commits a second, the p99 of a code taken from the shared pool
// beside them (against the 100 ms cycle), how long a station's row takes to show on the plant's
// page (its event stream, over HTTP from one more station: against 2 s), the stations the page
// lists, and codes printed twice (none).
// Run on 2 cores: taskset -c 0,1 bench_plant --benchmark_filter=/10
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "station/Tokens.h"
#include "store/JobStore.h"
#include "store/RecordTime.h"
#include "store/StationStatus.h"
#include "tests/support/Labels.h"
#include "tests/support/Broker.h"
#include "tests/support/CliRun.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPoolStations = 8;
constexpr int kPrints = 300;  // 30 s at the trigger's pace
constexpr double kTriggerS = 0.1;

test::PrivatePostgres& server() {
  static test::PrivatePostgres s(400);
  return s;
}

pid_t spawn(const std::vector<std::string>& env, std::vector<std::string> args, const std::string& out) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// The database's commits so far, as the server counts them.
int64_t commits(const std::string& url) {
  const std::string& conninfo = url;
  PGconn* c = PQconnectdb(conninfo.c_str());
  int64_t n = -1;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, "SELECT xact_commit FROM pg_stat_database WHERE datname = current_database()");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) n = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQfinish(c);
  return n;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Plant(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  if (!server().ok()) return state.SkipWithError(("no PostgreSQL: " + test::PrivatePostgres::missing()).c_str());
  static int round = 0;
  const std::string url = server().newDatabase("plant" + std::to_string(stations) + "_" + std::to_string(++round));
  const fs::path dir = fs::temp_directory_path() / ("mq_bench_plant_" + std::to_string(::getpid()) + "_" + std::to_string(round));
  fs::create_directories(dir);
  std::string error;
  auto store = JobStore::open(url, &error);
  if (!store) return state.SkipWithError(error.c_str());
  std::vector<std::string> codes;
  for (int i = 0; i < kPoolStations * kPrints * 2; ++i) codes.push_back("0104012345" + std::to_string(1000000 + i));
  store->importCodes("shared", codes);

  SilentUi ui;
  Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  app.initInstance({});
  Renderer& r = app.renderer();

  for (auto _ : state) {
    std::vector<std::unique_ptr<test::SimProcess>> sims;
    std::vector<pid_t> runs;
    for (int k = 0; k < stations; ++k) {
      sims.push_back(std::make_unique<test::SimProcess>(std::vector<std::string>{"--trigger-ms", "100"}));
      CMarquillDoc& doc = app.document();
      doc.newDocument();
      test::addElement(doc, r, test::textElement(r, kKindText, "LINE", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
      test::addElement(doc, r, test::counterElement(r, 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
      if (k < kPoolStations)
        test::addElement(doc, r, test::externalElement(r, "pool:shared", "", 1, 1, 1, test::kAreaOrigin + 120, test::kAreaOrigin + 4));
      doc.heads[0].port = sims.back()->machine(1).port;
      const std::string hd = (dir / ("line" + std::to_string(k + 1) + ".hd")).string();
      doc.saveFile(hd);
    }
    SystemClock wall;
    // The station serving the plant's page, and a viewer's token for it.
    station::Tokens tokens((dir / "tokens").string());
    const std::string token = tokens.add("office", station::Role::Viewer, &error).value_or("");
    if (token.empty()) return state.SkipWithError(("no token for the page: " + error).c_str());
    const int pagePort = test::freeLoopbackPort();
    fs::create_directories(dir / "labels");
    {
      std::ofstream conf(dir / "office.conf");
      conf << "LabelFolder=" << (dir / "labels").string() << "\nHttpListen=127.0.0.1:" << pagePort
           << "\nLineListen=127.0.0.1:0\nTokensFile=" << (dir / "tokens").string() << "\nStore=" << url
           << "\nStation=office\n";
    }
    const pid_t page = spawn({"MARQUILL_CONFIG_DIR=" + dir.string(), "XDG_STATE_HOME=" + dir.string()},
                             {std::string(MARQUILL_BIN_DIR) + "/marquill-station", "--config", (dir / "office.conf").string()},
                             (dir / "page.txt").string());
    // The page's stream, read as the browser reads it: each plant as it comes.
    std::mutex plantMutex;
    std::condition_variable plantCame;
    nlohmann::json lastPlant;
    uint64_t plants = 0;
    std::atomic<bool> reading{true};
    std::thread follower([&] {
      while (reading) {
        httplib::Client c("127.0.0.1", pagePort);
        c.set_read_timeout(5, 0);
        std::string buffer;
        c.Get("/api/plant/events", {{"Authorization", "Bearer " + token}}, [&](const char* data, size_t n) {
          buffer.append(data, n);
          for (size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
            const std::string block = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            const auto at = block.find("data: ");
            if (at == std::string::npos) continue;
            auto j = nlohmann::json::parse(block.substr(at + 6), nullptr, false);
            if (j.is_discarded()) continue;
            std::lock_guard<std::mutex> l(plantMutex);
            lastPlant = std::move(j);
            ++plants;
            plantCame.notify_all();
          }
          return reading.load();
        });
        if (reading) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
    const int64_t before = commits(url);
    const auto start = Clock::now();
    for (int k = 0; k < stations; ++k) {
      const std::string hd = (dir / ("line" + std::to_string(k + 1) + ".hd")).string();
      runs.push_back(spawn({"MARQUILL_PORTS=" + sims[k]->portsLine(), "MARQUILL_CONFIG_DIR=" + dir.string(),
                            "XDG_STATE_HOME=" + dir.string()},
                           {std::string(MARQUILL_BIN_DIR) + "/marquill-cli", "print", hd, "--prints",
                            std::to_string(kPrints), "--store", url, "--station", "line" + std::to_string(k + 1)},
                           (dir / ("out" + std::to_string(k + 1) + ".txt")).string()));
    }

    // Beside the stations: a taker of the shared pool, and a row of our own written once a second
    // whose arrival in the plant's view is timed.
    std::atomic<bool> over{false};
    std::vector<double> takes, shows;
    size_t listed = 0;
    std::thread taker([&] {
      std::string why;
      auto s = JobStore::open(url, StoreAccess::Write, &why);
      while (s && !over) {
        const auto t0 = Clock::now();
        auto c = s->takeCode("shared", 0, recordTimeText(wall.localNow()));
        takes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (c) s->releaseCode(c->id);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::thread prober([&] {
      std::string why;
      auto s = JobStore::open(url, StoreAccess::Write, &why);
      StationRow row;
      row.name = "probe";
      row.state = "printing";
      row.machines = "[]";
      row.fields = "{}";
      row.pools = "[]";
      row.period = 5;
      for (int64_t n = 1; s && !over; ++n) {
        row.count = n;
        row.beatAt = instantNow(wall);
        const auto t0 = Clock::now();
        if (!s->putStation(row)) break;
        std::unique_lock<std::mutex> l(plantMutex);
        const bool shown = plantCame.wait_for(l, std::chrono::seconds(10), [&] {
          if (!lastPlant.is_object()) return false;
          size_t printing = 0;
          bool probe = false;
          for (const auto& st : lastPlant["stations"]) {
            if (st["name"] == "probe") probe = st["count"] == n;
            else if (st["name"] != "office") ++printing;
          }
          listed = std::max(listed, printing);
          return probe;
        });
        l.unlock();
        if (shown) shows.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      }
    });
    int failed = 0;
    for (pid_t p : runs) {
      int st = 0;
      ::waitpid(p, &st, 0);
      if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) ++failed;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    over = true;
    taker.join();
    prober.join();
    reading = false;
    ::kill(page, SIGTERM);
    ::waitpid(page, nullptr, 0);
    follower.join();
    const int64_t after = commits(url);

    // Every code printed once.
    ReportFilter f;
    f.pool = "shared";
    auto rows = store->report(f);
    std::set<std::string> seenCodes;
    int twice = 0, printed = 0;
    for (const auto& row : rows.value_or(std::vector<ReportRow>{}))
      for (const auto& c : row.codes) twice += !seenCodes.insert(c).second;
    auto all = store->report(ReportFilter{});
    for (const auto& row : all.value_or(std::vector<ReportRow>{})) printed += row.state == kPrinted;
    int made = 0;
    for (auto& sim : sims) made += static_cast<int>(sim->events("print").size());

    state.counters["stations"] = stations;
    state.counters["stations_listed"] = static_cast<double>(listed);
    state.counters["runs_failed"] = failed;
    state.counters["codes_printed_twice"] = twice;
    state.counters["prints_recorded"] = printed;
    // The line's pace kept: prints a second per station against the trigger's.
    state.counters["pace_vs_trigger"] = made / seconds / stations * kTriggerS;
    state.counters["commits_per_s"] = (after - before) / seconds;
    state.counters["take_p99_ms"] = percentile(takes, 0.99);
    state.counters["take_p99_vs_cycle"] = percentile(takes, 0.99) / (kTriggerS * 1000);
    state.counters["page_p99_ms"] = percentile(shows, 0.99);
    state.counters["page_p99_vs_2s"] = percentile(shows, 0.99) / 2000;
    state.counters["page_updates"] = static_cast<double>(plants);
    if (plants == 0) std::fprintf(stderr, "the plant's page said nothing: %s\n", test::readAll((dir / "page.txt").string()).c_str());
    state.SetIterationTime(seconds);
    for (auto& sim : sims) sim->stop();
  }
  fs::remove_all(dir);
}

BENCHMARK(Plant)->Arg(40)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mq
