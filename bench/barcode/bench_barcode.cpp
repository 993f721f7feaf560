// Barvel against zint on one 20-character Code 128 with one-pixel modules and no text:
//  (a) FlagMake against ZBarcode_Encode + ZBarcode_Buffer;
//  (b) Make to a file on tmpfs against ZBarcode_Encode + ZBarcode_Print to a BMP on tmpfs.
// Goals: (a) at most half of zint's time, (b) no slower than zint. The ratios are
// printed after the runs.
#include <Barvel.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

const char kData[] = "ABC-1234567890-XYZ12";  // 20 characters
static_assert(sizeof kData == 21);
constexpr int kHeight = 50;

std::string tmpfsDir() {
  for (const char* d : {"/dev/shm", "/run/user", "/tmp"})
    if (access(d, W_OK) == 0) return d;
  return ".";
}

const std::string& barvelFile() {
  static const std::string p = tmpfsDir() + "/bench_barvel_" + std::to_string(getpid()) + ".bmp";
  return p;
}
const std::string& zintFile() {
  static const std::string p = tmpfsDir() + "/bench_zint_" + std::to_string(getpid()) + ".bmp";
  return p;
}

zint_symbol* zintSymbol(int rows) {
  zint_symbol* s = ZBarcode_Create();
  s->symbology = BARCODE_CODE128;
  s->scale = 0.5f;  // one pixel per module
  s->show_hrt = 0;
  s->height = static_cast<float>(rows);
  s->whitespace_width = 0;
  s->border_width = 0;
  return s;
}

void BM_Barvel_FlagMake(benchmark::State& state) {
  uint8_t flags[BARVEL_MAX_WIDTH];
  int32_t width = 0;
  for (auto _ : state) {
    if (FlagMake(kData, 23, 0, flags, &width) < 0) state.SkipWithError("FlagMake failed");
    benchmark::DoNotOptimize(flags);
  }
  state.counters["width"] = width;
}
BENCHMARK(BM_Barvel_FlagMake);

void BM_Zint_EncodeBuffer(benchmark::State& state) {
  zint_symbol* s = zintSymbol(1);
  for (auto _ : state) {
    ZBarcode_Clear(s);
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(kData), 20) >= ZINT_ERROR ||
        ZBarcode_Buffer(s, 0) >= ZINT_ERROR)
      state.SkipWithError(s->errtxt);
    benchmark::DoNotOptimize(s->bitmap);
  }
  state.counters["width"] = s->bitmap_width;
  state.counters["rows"] = s->bitmap_height;
  ZBarcode_Delete(s);
}
BENCHMARK(BM_Zint_EncodeBuffer);

void BM_Barvel_MakeFile(benchmark::State& state) {
  for (auto _ : state)
    if (Make(kData, 23, kHeight, barvelFile().c_str()) < 0) state.SkipWithError("Make failed");
  std::remove(barvelFile().c_str());
}
BENCHMARK(BM_Barvel_MakeFile);

void BM_Zint_EncodePrintBmp(benchmark::State& state) {
  zint_symbol* s = zintSymbol(kHeight);
  std::strncpy(s->outfile, zintFile().c_str(), sizeof s->outfile - 1);
  for (auto _ : state) {
    ZBarcode_Clear(s);
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(kData), 20) >= ZINT_ERROR ||
        ZBarcode_Print(s, 0) >= ZINT_ERROR)
      state.SkipWithError(s->errtxt);
  }
  state.counters["width"] = s->bitmap_width;
  state.counters["rows"] = s->bitmap_height;
  ZBarcode_Delete(s);
  std::remove(zintFile().c_str());
}
BENCHMARK(BM_Zint_EncodePrintBmp);

// Keeps each benchmark's time per iteration so that the ratios can be shown.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark; otherwise its one run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
};

void ratio(const RatioReporter& rep, const char* what, const char* ours, const char* theirs,
           double goal) {
  auto a = rep.times.find(ours), b = rep.times.find(theirs);
  if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
  const double r = a->second / b->second;
  std::printf("ratio %s: %s / %s = %.3f (goal <= %.2f: %s)\n", what, ours, theirs, r, goal,
              r <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("files on %s\n", tmpfsDir().c_str());
  ratio(rep, "(a) flags", "BM_Barvel_FlagMake", "BM_Zint_EncodeBuffer", 0.5);
  ratio(rep, "(b) file", "BM_Barvel_MakeFile", "BM_Zint_EncodePrintBmp", 1.0);
  benchmark::Shutdown();
  return 0;
}
