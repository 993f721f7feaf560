// What the scanners cost the job: matching one read to its product, against the time the print's
// data frame takes on the wire at 115 200 bit/s; and a running job of eight machines on ptys, from
// the machines' "X" and "N" (and, with scanners, each scanner's line) to the last byte of every
// machine's next data frame, with and without a scanner behind each machine.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <thread>

#include "Serial/PortMap.h"
#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "print/ScanVerify.h"
#include "render/Compose.h"
#include "render/Counter.h"
#include "tests/support/Labels.h"
#include "tests/support/Pty.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

double wireSeconds(std::size_t frameBytes) { return static_cast<double>(frameBytes) * 10.0 / 115200.0; }

benchmark::Counter wireRatio(benchmark::State& state, std::size_t frameBytes) {
  return benchmark::Counter(wireSeconds(frameBytes) * static_cast<double>(state.iterations()),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One read matched: the print's data expected, the product made, the scanner's line compared;
// a Code 128 serial, and a GS1 element string read with its identifier and group separator.
void BM_MatchRead(benchmark::State& state) {
  const bool gs1 = state.range(0) == 1;
  ScannerSetting s;
  s.port = "1";
  ScanMatcher m(0, s);
  std::vector<ScanResult> out;
  std::vector<std::string> expected, reads;
  for (int i = 0; i < 1000; ++i) {
    const std::string n = counterNumberText(i + 1, 6);
    expected.push_back(gs1 ? "(01)09501101530003(21)" + n + "(17)270702" : "LOT" + n);
    reads.push_back(gs1 ? "]d20109501101530003" "21" + n + "\x1d" "17270702" : "LOT" + n);
  }
  int32_t print = 0;
  for (auto _ : state) {
    const std::size_t i = static_cast<std::size_t>(print % 1000);
    ++print;
    m.expect(print, expected[i], gs1);
    m.productMade(print, out);
    m.lineRead(reads[i], out);
    if (out.back().outcome != ScanOutcome::Verified) state.SkipWithError("not verified");
    out.clear();
  }
  // A one-head frame of the 65 mm label: 491 columns.
  state.counters["wire_ratio"] = wireRatio(state, 16 * 491 + 3);
}
BENCHMARK(BM_MatchRead)->Arg(0)->Arg(1)->ArgName("gs1")->Unit(benchmark::kMicrosecond);

// Reads `n` bytes from every master at once (the job writes all of them together).
bool readFrames(const std::vector<test::Pty*>& lines, std::size_t n) {
  std::vector<std::size_t> got(lines.size(), 0);
  char buf[65536];
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (got[i] < n) {
        fds.push_back({lines[i]->master(), POLLIN, 0});
        which.push_back(i);
      }
    if (fds.empty()) return true;
    if (::poll(fds.data(), fds.size(), 3000) <= 0) return false;
    for (std::size_t j = 0; j < fds.size(); ++j) {
      if (!(fds[j].revents & POLLIN)) continue;
      const std::size_t i = which[j];
      const ssize_t k = ::read(lines[i]->master(), buf, std::min(sizeof buf, n - got[i]));
      if (k > 0) got[i] += static_cast<std::size_t>(k);
    }
  }
}

void BM_EightMachinesReplyToNextFrame(benchmark::State& state) {
  const bool scanners = state.range(0) == 1;
  SilentUi ui;
  const fs::path dir = fs::temp_directory_path() / ("mq_bench_scan_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  app.initInstance({});
  FixedClock clock{{2026, 12, 24, 10, 0, 0}};
  CMarquillDoc& doc = app.document();
  doc.newDocument();
  doc.options.headCount = 8;
  const LabelGeometry g;
  const DotRowGrid grid = dotRowGrid(doc.options, g);
  // A serial and its Code 128 in every head's band.
  ElementList l;
  for (int k = 0; k < 8; ++k)
    test::addBarcode(l, app.renderer(), 41, 999999, test::kAreaOrigin + 20, grid.top + k * grid.sourceRows / 8 + 12);
  for (auto& e : l) doc.printList.push_back(std::move(e));
  std::array<test::Pty, 8> machines, readers;
  PortMap map;
  map.setPattern("");
  ScannerSettings settings;
  for (int k = 0; k < 8; ++k) {
    doc.heads[static_cast<std::size_t>(k)].port = k + 1;
    map.set(k + 1, machines[static_cast<std::size_t>(k)].path());
    map.set(k + 11, readers[static_cast<std::size_t>(k)].path());
    if (scanners) {
      settings[static_cast<std::size_t>(k)].port = std::to_string(k + 11);
      settings[static_cast<std::size_t>(k)].stopAfter = 0;
    }
  }
  PollEventLoop loop;
  DotBuffer dots;
  PrintJob job(loop, doc, app.renderer(), dots, clock, ui, g, map);
  job.setScanners(settings);
  job.loadElements(doc.printList);
  std::thread runner([&] {
    loop.post([&] { job.start(); });
    loop.run();
  });
  const std::size_t frame = DataFrame(dots, doc.options, doc.heads, *printGeometry(doc.options, g), 0).size();
  std::vector<test::Pty*> all;
  for (auto& m : machines) all.push_back(&m);
  // The greeting, one machine after another as the job walks them: hello, parameters, first data
  // and the start frame.
  // The greeting, answered as the job asks: hello, parameters, first data and the start frame
  // (the job greets the next machine while the one before waits for its parameters).
  {
    std::array<std::size_t, 8> got{}, phase{};
    const std::size_t want[] = {3, 15, frame + 4};
    const char* answer[] = {"H", "U", "S"};
    char buf[65536];
    for (int done = 0; done < 8;) {
      std::vector<pollfd> fds;
      for (auto& m : machines) fds.push_back({m.master(), POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 3000) <= 0) {
        state.SkipWithError("the job did not greet every machine");
        break;
      }
      for (std::size_t i = 0; i < 8; ++i) {
        if (!(fds[i].revents & POLLIN) || phase[i] > 2) continue;
        const ssize_t k = ::read(machines[i].master(), buf, std::min(sizeof buf, want[phase[i]] - got[i]));
        if (k <= 0) continue;
        got[i] += static_cast<std::size_t>(k);
        if (got[i] < want[phase[i]]) continue;
        machines[i].send(answer[phase[i]]);
        got[i] = 0;
        if (++phase[i] == 3) ++done;
      }
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int32_t print = 0;
  for (auto _ : state) {
    ++print;
    for (auto* m : all) m->send("X");
    if (scanners)
      for (auto& r : readers) r.send("LOT" + counterNumberText(40 + print, 6) + "\r\n");
    for (auto* m : all) m->send("N");
    if (!readFrames(all, frame)) state.SkipWithError("no data frame");
  }
  state.counters["wire_ratio"] = wireRatio(state, frame);
  if (scanners) {
    state.counters["verified"] = static_cast<double>(job.scansVerified());
    state.counters["failed"] = static_cast<double>(job.scansMismatched() + job.scansNotRead());
  }
  loop.post([&] {
    job.stop();
    loop.quit();
  });
  runner.join();
  fs::remove_all(dir);
}
BENCHMARK(BM_EightMachinesReplyToNextFrame)->Arg(0)->Arg(1)->ArgName("scanners")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mq
