// --bench: start-up as usual, then one whole game played as fast as the
// machine runs it, with the frame rate printed at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/run_plan.hpp"
#include "game/context.hpp"
#include "script/script.hpp"

namespace poprange {

// A busy game: both buttons held from the first frame (a shot every third
// frame, a reload whenever the magazine runs dry) and the mouse sweeping the
// whole screen, corners included, so the panels keep moving too.
Script BenchScript();

struct BenchResult {
  uint64_t frames = 0;
  double seconds = 0;
};

// "2700 frames in 0.054 s: 50000 frames per second, 20.0 us per frame"
std::string BenchLine(const BenchResult& result);

// Start-up, then frames until the time test fires (or Escape): no beep, no
// wait and no table, so nothing blocks. Prints BenchLine to out; returns the
// exit status.
int RunBench(const RunPlan& plan, Context& ctx, std::FILE* out = stdout);

}  // namespace poprange
