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

// The console's table as usual, and each benchmark's time kept: the median
// when repeated, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      if (!median && medians_.count(name)) continue;
      const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      if (median) medians_[name] = true;
      if (!order_.count(name)) order_[name] = order_.size();
      ns_[name] = ns;
    }
  }

  // Returns false when a target is missed.
  bool PrintRatios(std::size_t floorBytes) const {
    const auto floor = ns_.find(kFloorName);
    if (floor == ns_.end() || floor->second <= 0) return true;  // filtered out: nothing to compare
    std::vector<std::pair<std::size_t, std::string>> byOrder;
    for (const auto& [name, at] : order_) byOrder.emplace_back(at, name);
    std::sort(byOrder.begin(), byOrder.end());
    std::printf("\nFloor: memcpy of %zu bytes, %.0f ns (%.1f GB/s)\n", floorBytes, floor->second,
                static_cast<double>(floorBytes) / floor->second);
    std::printf("%-26s %12s %10s\n", "benchmark", "ns", "x floor");
    for (const auto& [at, name] : byOrder) {
      const double ns = ns_.at(name);
      std::printf("%-26s %12.1f %10.3f\n", name.c_str(), ns, ns / floor->second);
    }
    bool ok = true;
    const struct {
      const char* name;
      double most;
    } targets[] = {{kDrawFrameName, 3.0}, {kHeadlessFrameName, 4.0}};
    for (const auto& t : targets) {
      const auto it = ns_.find(t.name);
      if (it == ns_.end()) continue;
      const double ratio = it->second / floor->second;
      const bool holds = ratio <= t.most;
      ok = ok && holds;
      std::printf("%s: %.2f x floor, target at most %.0f x: %s\n", t.name, ratio, t.most,
                  holds ? "holds" : "MISSED");
    }
    return ok;
  }

 private:
  std::map<std::string, double> ns_;
  std::map<std::string, bool> medians_;
  std::map<std::string, std::size_t> order_;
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
  poprange::bench::RegisterAll(*world);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.PrintRatios(world->FrameBytes());
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
