#pragma once
// The benchmarks' times as they are reported, and one of them printed as a ratio to a budget or to
// another benchmark: "ratio WHAT: NAME / PEER = R (goal <= G: met)".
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

}  // namespace mq::bench
