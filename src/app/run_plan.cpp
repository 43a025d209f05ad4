#include "app/run_plan.hpp"

#include <algorithm>
#include <cmath>

#include "app/bench.hpp"
#include "app/script_file.hpp"
#include "files/console.hpp"
#include "files/files.hpp"
#include "replay/recording_header.hpp"
#include "replay/sha256.hpp"

namespace poprange {

namespace {

RunKind KindOf(const Options& options) {
  if (!options.verify.empty()) return RunKind::Verify;
  if (!options.replay.empty()) return RunKind::Replay;
  return options.bench ? RunKind::Bench : RunKind::Play;
}

bool IsRecording(RunKind kind) { return kind == RunKind::Replay || kind == RunKind::Verify; }

// The frames a second the recording was played at, from its clock readings.
int RecordedPace(const Script& script) {
  const auto& clocks = script.clocks;
  if (clocks.size() >= 2 && clocks.back().frame > clocks.front().frame) {
    double seconds = clocks.back().readings.front() - clocks.front().readings.front();
    if (seconds < 0) seconds += 86400.0;  // across midnight
    if (seconds > 0) {
      const double fps = static_cast<double>(clocks.back().frame - clocks.front().frame) / seconds;
      return static_cast<int>(std::clamp(std::lround(fps), 1L, 1000L));
    }
  }
  if (script.step) return static_cast<int>(std::clamp(std::lround(1.0 / *script.step), 1L, 1000L));
  return kDefaultFps;
}

}  // namespace

RunPlan PlanWith(const Options& options, Script script) {
  RunPlan plan;
  plan.kind = KindOf(options);
  plan.recording = plan.kind == RunKind::Verify ? options.verify : options.replay;
  plan.data = ChooseDataDir(options.dataDir);
  plan.dataGiven = PathText(options.dataDir);
  const bool recording = IsRecording(plan.kind);
  const std::string words = !options.themeWords.empty() ? options.themeWords
                            : recording                 ? script.header.theme.value_or("")
                                                        : std::string();
  plan.sheet = FindThemeSheet(plan.data.dir, ReadThemeName(words));
  if (!plan.sheet.bytes.empty())
    plan.digest =
        Sha256Of(std::string_view(reinterpret_cast<const char*>(plan.sheet.bytes.data()), plan.sheet.bytes.size()));
  // A recording replays the game it holds, whatever --seed says.
  plan.seed = recording ? script.seed : options.seed ? options.seed : script.seed;
  plan.fps = plan.kind == RunKind::Replay && !options.fpsGiven ? RecordedPace(script) : options.fps;
  plan.headless = options.headless;
  plan.played = script.header.played.value_or("");
  plan.scriptFile = options.script;
  plan.outputs = {options.record, options.recordText, options.trace, options.screenshot, options.force};
  plan.script = plan.kind == RunKind::Bench && options.script.empty() ? BenchScript() : std::move(script);
  return plan;
}

PlannedRun PlanRun(const Options& options) {
  PlannedRun planned;
  const RunKind kind = KindOf(options);
  const std::filesystem::path& file = kind == RunKind::Verify   ? options.verify
                                      : kind == RunKind::Replay ? options.replay
                                                                : options.script;
  Script script;
  if (!file.empty()) {
    std::optional<Script> loaded = LoadScript(file, planned.problem, IsRecording(kind) ? "recording" : "script");
    if (!loaded) {
      planned.status = kExitBadInput;
      planned.plan.kind = kind;
      planned.plan.recording = file;
      return planned;
    }
    script = std::move(*loaded);
  }
  planned.plan = PlanWith(options, std::move(script));
  // Before anything is played or recorded: a name no table or recording
  // could hold.
  if (const std::string problem = ThemeNameProblem(planned.plan.sheet.theme); !problem.empty()) {
    planned.problem = "the theme " + planned.plan.sheet.theme + " cannot be played: " + problem;
    planned.status = 2;
  }
  return planned;
}

double FrameStep(const RunPlan& plan) { return 1.0 / (plan.fps > 0 ? plan.fps : kDefaultFps); }

std::string SheetAgainstRecording(const RunPlan& plan) {
  const ThemeSheet& sheet = plan.sheet;
  if (!plan.script.header.sheet) return {};
  if (!plan.digest) return "cannot be replayed: the sheet " + sheet.path->string() + " " + sheet.unread;
  return SheetMismatch(plan.script.header, *plan.digest, sheet.path->string());
}

}  // namespace poprange
