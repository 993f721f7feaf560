// One print's work against the line it feeds: preparing (advancing the elements), composing and
// capturing, and packing, each as a fraction of the time its data frame takes on the wire at
// 115 200 bit/s (10 bits a byte); a reply "N" on a pty to the last byte of the next data frame; and
// the allocations a print makes.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>

#include "Serial/PortMap.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Date.h"
#include "render/Parts.h"
#include "render/ZintSymbol.h"
#include "tests/support/Labels.h"
#include "tests/support/Pty.h"

// Every allocation of the process is counted, so a benchmark can say how many one print makes.
static std::atomic<int64_t> gAllocations{0};
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mq {
namespace {

namespace fs = std::filesystem;

double wireSeconds(std::size_t frameBytes) { return static_cast<double>(frameBytes) * 10.0 / 115200.0; }

// The ratio counter: seconds per iteration over the wire time of one frame.
benchmark::Counter wireRatio(benchmark::State& state, std::size_t frameBytes) {
  return benchmark::Counter(wireSeconds(frameBytes) * static_cast<double>(state.iterations()),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Fixture {
  SilentUi ui;
  fs::path dir = fs::temp_directory_path() / ("mq_bench_print_" + std::to_string(::getpid()));
  std::unique_ptr<Application> app;
  FixedClock clock{{2026, 12, 24, 10, 0, 0}};
  Fixture() {
    fs::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
  }
  ~Fixture() { fs::remove_all(dir); }
  Renderer& r() { return app->renderer(); }

  // Twenty elements over a 65 mm, one-head label: fourteen texts in two faces, two dates, a counter,
  // a barcode with its caption counting, a picture.
  ElementList label65() {
    ElementList l;
    const int32_t o = test::kAreaOrigin;
    for (int i = 0; i < 14; ++i)
      l.push_back(test::textElement(r(), kKindText, i % 2 ? "批号 B-17" : "LOT 0001", o + (i % 4) * 110, o + (i / 4) * 24,
                                    -18, i % 3 ? "宋体" : "Arial"));
    for (int i = 0; i < 2; ++i) {
      auto d = test::textElement(r(), kKindDate, "2026-12-24 ", o + 250 + i * 120, o + 100, -16);
      d->dateFormat = 2;
      d->monthOffset = 6 * i;
      l.push_back(std::move(d));
    }
    l.push_back(test::counterElement(r(), 1, 1, 999999, o + 4, o + 100));
    test::addBarcode(l, r(), 41, 999999, o + 300, o + 2);
    l.push_back(test::pictureElement(r(), (dir / "logo.bmp").string(), o + 420, o + 90));
    return l;
  }
  // The widest label a row holds with eight heads: 1040 mm, texts along it and down every band.
  ElementList widest() {
    ElementList l;
    const int32_t o = test::kAreaOrigin;
    for (int band = 0; band < 8; ++band)
      for (int i = 0; i < 12; ++i)
        l.push_back(test::textElement(r(), kKindText, "WIDE 喷码 1040", o + i * 650, o + band * 133 + 20, -40));
    l.push_back(test::counterElement(r(), 1, 1, 999999, o + 10, o + 4));
    test::addBarcode(l, r(), 41, 999999, o + 7000, o + 500);
    return l;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Print {
  ElementList list;
  PrintOptions options;
  HeadSettings heads{};
  LabelGeometry g;
  PrintGeometry geometry;
};

Print makePrint(bool wide) {
  Print p;
  p.list = wide ? fixture().widest() : fixture().label65();
  if (wide) {
    p.options.editWidthMm = 1040;
    p.options.headCount = 8;
  }
  p.geometry = *printGeometry(p.options, p.g);
  return p;
}

// Runs `step` once an iteration; what it allocates, on average, is reported as allocs_per_print.
template <class Step>
void countAllocations(benchmark::State& state, Step step) {
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = gAllocations.load();
    step();
    allocations += gAllocations.load() - before;
  }
  state.counters["allocs_per_print"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The same for a step of every print, with its time against the data frame's time on the line.
template <class Step>
void perPrint(benchmark::State& state, const Print& p, Step step) {
  countAllocations(state, step);
  state.counters["wire_ratio"] = wireRatio(state, dataFrameSize(p.geometry));
}

void BM_Prepare(benchmark::State& state) {
  Print p = makePrint(state.range(0));
  PrintPreparer preparer(fixture().r(), fixture().clock, fixture().ui);
  perPrint(state, p, [&] {
    auto r = preparer.prepare(p.list);
    benchmark::DoNotOptimize(r);
  });
}

void BM_ComposeAndCapture(benchmark::State& state) {
  Print p = makePrint(state.range(0));
  static DotBuffer dots;
  PrintComposer composer;
  composer.compose(p.list, p.options, p.g, p.geometry, dots);  // the surfaces exist from the first print on
  perPrint(state, p, [&] { composer.compose(p.list, p.options, p.g, p.geometry, dots); });
}

void BM_PackAllMachines(benchmark::State& state) {
  Print p = makePrint(state.range(0));
  static DotBuffer dots;
  PrintComposer composer;
  composer.compose(p.list, p.options, p.g, p.geometry, dots);
  perPrint(state, p, [&] {
    for (int k = 0; k < p.geometry.heads; ++k) {
      auto frame = DataFrame(dots, p.options, p.heads, p.geometry, k);  // one allocation: the frame
      benchmark::DoNotOptimize(frame.data());
    }
  });
}

void BM_WholePrint(benchmark::State& state) {
  Print p = makePrint(state.range(0));
  PrintPreparer preparer(fixture().r(), fixture().clock, fixture().ui);
  static DotBuffer dots;
  PrintComposer composer;
  for (auto _ : state) {
    preparer.prepare(p.list);
    composer.compose(p.list, p.options, p.g, p.geometry, dots, &preparer.leftOut());
    for (int k = 0; k < p.geometry.heads; ++k) benchmark::DoNotOptimize(DataFrame(dots, p.options, p.heads, p.geometry, k));
  }
  state.counters["wire_ratio"] = wireRatio(state, dataFrameSize(p.geometry));
}

// A caption of a fixed text and a counter, and its libzint barcode right above it.
void addSymbol(ElementList& l, int32_t symbology, const char* fixed, int32_t x, int32_t y) {
  Renderer& r = fixture().r();
  auto caption = test::textElement(r, kKindCaption, "", x, y + 100, -12);
  caption->partKind = {1, 2, 3};
  caption->partText[0] = fixed;
  caption->partDigits[1] = 6;
  caption->partValue[1] = 1;
  caption->partStep[1] = 1;
  caption->partMin[1] = 1;
  caption->partMax[1] = 999999;
  caption->partLoop[1] = 1;
  caption->partSuffix[1] = symbology == kSymbologyGs1DataMatrix ? "(17)" : "";
  caption->partDateFormat[2] = kDateFormatYYMMDD;
  composeParts(*caption, fixture().clock);
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->barcodeSymbology = symbology;
  bar->filePath = kBarcodeFileName;
  bar->text = barcodeDataFromCaption(*caption);
  setZintOptions(*bar, {2});
  r.renderBarcode(*bar, x, y);
  l.push_back(std::move(caption));
  l.push_back(std::move(bar));
}

// A 65 mm label whose QR Code of 100 characters and GS1 DataMatrix (GTIN, serial, expiry) change
// on every print: preparing (both symbols encoded and drawn for the print's dot rows), composing and
// capturing, against the data frame's time on the wire. The goal is at most 1 %.
void BM_PrintWithTwoDimensionalCodes(benchmark::State& state) {
  Print p;
  p.geometry = *printGeometry(p.options, p.g);
  const int32_t o = test::kAreaOrigin;
  const std::string url = "https://example.com/trace?plant=HZ01&line=3&product=09501101530003&batch=B17-2026&sn=";
  addSymbol(p.list, kSymbologyQrCode, (url + std::string(100 - 6 - url.size(), 'x')).c_str(), o + 4, o + 4);
  addSymbol(p.list, kSymbologyGs1DataMatrix, "(01)09501101530003(10)B17(21)", o + 200, o + 4);
  Renderer& r = fixture().r();
  r.setDotRows(dotRowGrid(p.options, p.g));
  PrintPreparer preparer(r, fixture().clock, fixture().ui);
  static DotBuffer dots;
  PrintComposer composer;
  for (auto _ : state) {
    if (!preparer.prepare(p.list).made()) state.SkipWithError("the print was not made");
    composer.compose(p.list, p.options, p.g, p.geometry, dots, &preparer.leftOut());
  }
  state.counters["wire_ratio"] = wireRatio(state, dataFrameSize(p.geometry));
}
BENCHMARK(BM_PrintWithTwoDimensionalCodes)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Prepare)->Arg(0)->Arg(1)->ArgName("widest")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeAndCapture)->Arg(0)->Arg(1)->ArgName("widest")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackAllMachines)->Arg(0)->Arg(1)->ArgName("widest")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePrint)->Arg(0)->Arg(1)->ArgName("widest")->Unit(benchmark::kMicrosecond);

// A running job on a pty: from the machine's "N" to the last byte of the next data frame read on the
// machine's side, for the 65 mm label; and the CPU the job's thread spends per print.
void BM_ReplyToNextFrame(benchmark::State& state) {
  Fixture& f = fixture();
  test::Pty machine;
  PortMap map;
  map.setPattern("");
  map.set(1, machine.path());
  CMarquillDoc& doc = f.app->document();
  doc.newDocument();
  for (auto& e : f.label65()) doc.printList.push_back(std::move(e));
  doc.heads[0].port = 1;
  PollEventLoop loop;
  DotBuffer dots;
  PrintJob job(loop, doc, f.r(), dots, f.clock, f.ui, LabelGeometry{}, map);
  job.loadElements(doc.printList);
  clockid_t loopCpu{};
  std::thread runner([&] {
    pthread_getcpuclockid(pthread_self(), &loopCpu);
    loop.post([&] { job.start(); });
    loop.run();
  });
  const std::size_t frame = 16 * 491 + 3;
  auto readAll = [&](std::size_t n) {
    std::string got;
    char buf[16384];
    while (got.size() < n) {
      pollfd p{machine.master(), POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t k = ::read(machine.master(), buf, std::min(sizeof buf, n - got.size()));
      if (k > 0) got.append(buf, static_cast<std::size_t>(k));
    }
    return got;
  };
  readAll(3);
  machine.send("H");
  readAll(15);
  machine.send("U");
  readAll(frame + 4);
  machine.send("S");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto cpuNow = [&] {
    timespec t{};
    clock_gettime(loopCpu, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double cpuStart = cpuNow();
  for (auto _ : state) {
    machine.send("N");
    if (readAll(frame).size() != frame) state.SkipWithError("no data frame");
  }
  const double cpu = cpuNow() - cpuStart;
  state.counters["wire_ratio"] = wireRatio(state, frame);
  state.counters["job_cpu_per_print_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
  state.counters["job_cpu_to_wire"] = cpu / static_cast<double>(state.iterations()) / wireSeconds(frame);
  loop.post([&] {
    job.stop();
    loop.quit();
  });
  runner.join();
}
BENCHMARK(BM_ReplyToNextFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace mq

namespace mq {
namespace {
// Allocations of preparing, by element kind (a diagnostic; reported with the benchmarks).
void BM_PrepareAllocationsByKind(benchmark::State& state) {
  Fixture& f = fixture();
  ElementList l;
  const int32_t o = test::kAreaOrigin;
  switch (state.range(0)) {
    case 0: {
      auto d = test::textElement(f.r(), kKindDate, "2026-12-24 ", o, o, -16);
      d->dateFormat = 2;
      l.push_back(std::move(d));
      break;
    }
    case 1: l.push_back(test::counterElement(f.r(), 1, 1, 999999, o, o)); break;
    case 2: test::addBarcode(l, f.r(), 41, 999999, o, o); break;
    default: l.push_back(test::textElement(f.r(), kKindText, "fixed", o, o)); break;
  }
  PrintPreparer preparer(f.r(), f.clock, f.ui);
  preparer.prepare(l);
  countAllocations(state, [&] { preparer.prepare(l); });
}
BENCHMARK(BM_PrepareAllocationsByKind)->DenseRange(0, 3)->ArgName("date_counter_barcode_text");
}  // namespace
}  // namespace mq
