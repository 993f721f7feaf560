#pragma once
// What the window benchmarks share: their main() on Qt's offscreen platform, the times as they are
// reported, and one of them printed as a ratio to a budget or to another benchmark:
// "ratio WHAT: NAME / PEER = R (goal <= G: met)".
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mq::bench {

class Times : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) ns[r.benchmark_name()] = r.GetAdjustedRealTime() * scale(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  static double scale(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kSecond: return 1e9;
      default: return 1;
    }
  }
  std::map<std::string, double> ns;
};

// Nothing when `name` did not run (filtered out, or failed).
inline void ratio(const Times& t, const char* what, const char* name, double againstNs, const char* peer, double goal) {
  auto it = t.ns.find(name);
  if (it == t.ns.end() || againstNs <= 0) return;
  const double r = it->second / againstNs;
  std::printf("ratio %s: %s / %s = %.3f (goal <= %.2f: %s)\n", what, name, peer, r, goal, r <= goal ? "met" : "NOT met");
}

// main(): the application, then a `Scene` made for the benchmarks and published in `scene`, the
// benchmarks run, and `report` given their times.
template <class Scene, class Report>
int runOffscreen(int argc, char** argv, Scene*& scene, Report report) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scene s;
  scene = &s;
  Times t;
  benchmark::RunSpecifiedBenchmarks(&t);
  report(t);
  benchmark::Shutdown();
  return 0;
}

}  // namespace mq::bench
