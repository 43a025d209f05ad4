#include "app/bench.hpp"

#include "machine/host.hpp"

#include <chrono>

#include "app/game_record.hpp"
#include "app/run.hpp"
#include "files/console.hpp"
#include "game/loop.hpp"

namespace poprange {

namespace {

// Enough sweep for a game at any --fps up to 120.
constexpr uint64_t kSweepFrames = 120 * kGameSeconds + 60;

// 0, 1, ... top, top - 1, ... 0 again: a back-and-forth across [0, top].
int16_t Triangle(uint64_t frame, int top, int speed) {
  const uint64_t period = static_cast<uint64_t>(2 * top);
  const auto at = static_cast<int>((frame * static_cast<uint64_t>(speed)) % period);
  return static_cast<int16_t>(at <= top ? at : 2 * top - at);
}

}  // namespace

Script BenchScript() {
  Script script;
  script.mouse.reserve(kSweepFrames);
  for (uint64_t f = 0; f < kSweepFrames; ++f) {
    ScriptMouse m;
    m.frame = f;
    // Coprime speeds, so the path covers the screen instead of one diagonal.
    m.x = Triangle(f, kMouseMaxX, 7);
    m.y = Triangle(f, kMouseMaxY, 3);
    if (f == 0) m.left = m.right = true;
    script.mouse.push_back(m);
  }
  return script;
}

std::string BenchLine(const BenchResult& result) {
  const double fps = result.seconds > 0 ? static_cast<double>(result.frames) / result.seconds : 0.0;
  const double us = result.frames > 0 ? result.seconds * 1e6 / static_cast<double>(result.frames) : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "%llu frames in %.3f s: %.0f frames per second, %.1f us per frame",
                static_cast<unsigned long long>(result.frames), result.seconds, fps, us);
  return line;
}

namespace {

// The game's frames back to back, timed; nothing follows them. Timed as a
// player's game runs: with the recording every game keeps in memory, whose
// check hashes the frame's pictures.
class BenchParts final : public RunParts {
 public:
  BenchParts(const RunPlan& plan, GameLog& log) : plan_(plan), log_(log) {}

  void BeforePlay(Context& ctx) override { log_.BeforePlay(HeaderFor(plan_, ctx, HighScoreTable{}), plan_.seed); }
  Task<FrameEnd> Play(Context& ctx) override {
    StartGame(ctx);
    const auto begin = std::chrono::steady_clock::now();
    FrameEnd end = FrameEnd::Continue;
    while (end == FrameEnd::Continue) {
      end = RunFrame(ctx);
      ++result.frames;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    played = true;
    co_return end;
  }

  BenchResult result;
  bool played = false;

 private:
  const RunPlan& plan_;
  GameLog& log_;
};

}  // namespace

int RunBench(const RunPlan& plan, Context& ctx, std::FILE* out) {
  GameLog log(ctx);
  std::string error;
  if (!log.Open({}, error)) {
    WriteErrorLine("poprange: " + error);
    return kExitFailed;
  }
  BenchParts parts(plan, log);
  const RunEnd end = RunToEnd(ctx.machine, RunPlanned(plan, ctx, parts));
  if (!parts.played) return ExitStatus(end);
  std::fprintf(out, "%s\n", BenchLine(parts.result).c_str());
  return kExitOk;
}

}  // namespace poprange
