// Runs the benchmarks, then reads each against the memcpy floor of the same
// run and says whether the frame targets hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchmarks.hpp"

namespace {

using poprange::bench::kDrawFrameName;
using poprange::bench::kFloorName;
using poprange::bench::kHeadlessFrameName;
using poprange::bench::kRealFrameName;

// The console's table as usual, and each benchmark's time kept: the median
// and the fastest of the repetitions, or the one run when not repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      Times& t = times_[name];
      t.family = run.family_index;
      if (run.run_type == Run::RT_Iteration) {
        if (!t.repeated) t.median = t.fastest = ns;
      } else if (run.aggregate_name == "median") {
        t.median = ns, t.repeated = true;
      } else if (run.aggregate_name == "min") {
        t.fastest = ns, t.repeated = true;
      }
    }
  }

  // Returns false when a target is missed (by the median).
  bool PrintRatios(std::size_t floorBytes) const {
    const auto floor = times_.find(kFloorName);
    if (floor == times_.end() || floor->second.median <= 0) return true;  // filtered out: nothing to compare
    const Times& f = floor->second;
    std::printf("\nBuild: %s\nFloor: memcpy of %zu bytes, %.0f ns (%.1f GB/s)\n", POPRANGE_BENCH_BUILD, floorBytes,
                f.median, static_cast<double>(floorBytes) / f.median);
    std::printf("%-24s %11s %9s %11s %9s\n", "benchmark", "median ns", "x floor", "fastest ns", "x floor");
    // In the order they were registered, however they were run.
    std::vector<std::pair<int64_t, std::string>> order;
    for (const auto& [name, t] : times_) order.emplace_back(t.family, name);
    std::sort(order.begin(), order.end());
    for (const auto& [family, name] : order) {
      const Times& t = times_.at(name);
      std::printf("%-24s %11.1f %9.3f %11.1f %9.3f\n", name.c_str(), t.median, t.median / f.median, t.fastest,
                  t.fastest / f.fastest);
    }
    bool ok = true;
    const struct {
      const char* name;
      double most;
    } targets[] = {{kDrawFrameName, 3.0}, {kHeadlessFrameName, 4.0}, {kRealFrameName, 4.0}};
    for (const auto& target : targets) {
      const auto it = times_.find(target.name);
      if (it == times_.end()) continue;
      const double ratio = it->second.median / f.median;
      const bool holds = ratio <= target.most;
      ok = ok && holds;
      std::printf("%s: %.2f x floor (fastest %.2f x), target at most %.0f x: %s\n", target.name, ratio,
                  it->second.fastest / f.fastest, target.most, holds ? "holds" : "MISSED");
    }
    return ok;
  }

 private:
  struct Times {
    double median = 0, fastest = 0;
    bool repeated = false;
    int64_t family = 0;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string problem;
  poprange::bench::BusyWorld* world = poprange::bench::World(problem);
  if (!world) {
    std::fprintf(stderr, "poprange_bench: %s\n", problem.c_str());
    return 1;
  }
  benchmark::AddCustomContext("poprange build", POPRANGE_BENCH_BUILD);
  poprange::bench::RegisterAll(*world);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.PrintRatios(world->FrameBytes());
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
