#include "app/run_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/bench.hpp"
#include "app/script_file.hpp"
#include "files/case_folding.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/user_folder.hpp"
#include "graphics/sheet_loader.hpp"
#include "replay/recording_header.hpp"
#include "replay/sha256.hpp"

namespace poprange {

namespace {

// The order decides when several options are given: --verify beats --replay, and either beats
// --bench.
RunKind KindOf(const Options& options) {
  if (!options.verify.empty()) return RunKind::Verify;
  if (!options.replay.empty()) return RunKind::Replay;
  return options.bench ? RunKind::Bench : RunKind::Play;
}

bool IsRecording(RunKind kind) { return kind == RunKind::Replay || kind == RunKind::Verify; }

namespace fs = std::filesystem;

// A recording the current folder does not hold is looked for where the
// tables keep their games (high/recordings/RANGE/1.rec, as the table's folder
// names it): the data folder, then the player's own folder.
std::vector<fs::path> RecordingPlaces(const Options& options) {
  std::vector<fs::path> places{ChooseDataDir(options.dataDir).dir};
  if (const fs::path mine = PerUserFolder(); !mine.empty()) places.push_back(mine);
  return places;
}

// The file as found, or empty with the problem: "no such file" and where kept games are.
fs::path FindRecording(const fs::path& file, const Options& options, std::string& problem) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) return file;
  const std::vector<fs::path> places = RecordingPlaces(options);
  if (file.is_relative())
    for (const fs::path& dir : places)
      if (fs::path there = dir / file; fs::exists(there, ec)) return there;
  std::string kept;
  for (const fs::path& dir : places)
    if (const fs::path games = dir / "high" / "recordings"; fs::is_directory(games, ec))
      kept += (kept.empty() ? "" : " and ") + PathText(games);
  problem = "no such file: the recording " + PathText(file) +
            (kept.empty() ? " (no game is kept yet; the table keeps its best games in high/recordings/)"
                          : " (kept games are in " + kept + ")");
  return {};
}

bool EndsWithSheetExtension(std::string_view name) {
  return name.size() > 4 && (SameIgnoringCase(name.substr(name.size() - 4), ".bmp") ||
                             SameIgnoringCase(name.substr(name.size() - 4), ".png"));
}

// A sheet named by its file, ~/Pictures/mine.bmp: a theme of its name,
// with its table in the player's own folder. When that name is already a
// theme's, the two share a table only if the sheets are the same bytes.
std::optional<ThemeSheet> SheetFromFile(const std::string& words, const fs::path& dataDir, const fs::path& mine) {
  const fs::path file = Utf8Path(words);
  std::error_code ec;
  if (!EndsWithSheetExtension(words) || !fs::is_regular_file(file, ec)) return std::nullopt;
  const std::string theme = AsciiUpper(PathText(file.stem()));
  ThemeSheet installed = FindThemeSheet(dataDir, theme);
  ThemeSheet own{theme, mine.empty() ? dataDir : mine, file, CheckSheet(file), {}, {}};
  if (own.found) own.unread = ReadSheetFile(file, own.bytes);
  if (installed.found && own.found && installed.bytes == own.bytes) return installed;
  // Another sheet of a theme's name keeps a table of its own.
  if (installed.found && !own.bytes.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(own.bytes.data()), own.bytes.size());
    own.theme += "-" + AsciiUpper(Sha256Hex(Sha256Of(bytes)).substr(0, 8));
  }
  return own;
}

// The theme the words name: a theme of the data folder; a path to a sheet;
// a theme word with .bmp or .png; a sheet in the player's own gfx/.
ThemeSheet FindSheetForWords(const std::string& words, const DataDirChoice& data, bool dataGiven) {
  const std::string theme = ReadThemeName(words);
  ThemeSheet sheet = FindThemeSheet(data.dir, theme);
  if (sheet.found) return sheet;
  const std::string trimmed = [&] {
    const std::size_t start = words.find_first_not_of(' '), end = words.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : words.substr(start, end - start + 1);
  }();
  const fs::path mine = PerUserFolder();
  if (auto file = SheetFromFile(trimmed, data.dir, mine)) return *file;
  const std::string bare = EndsWithSheetExtension(theme) ? theme.substr(0, theme.size() - 4) : theme;
  if (bare != theme) {
    ThemeSheet named = FindThemeSheet(data.dir, bare);
    if (named.found) return named;
    sheet = std::move(named);  // missing: the message names the theme without the extension
  }
  if (!dataGiven && !mine.empty()) {
    ThemeSheet own = FindThemeSheet(mine, bare);
    if (own.found) return own;
  }
  return sheet;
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
  plan.sheet = FindSheetForWords(words, plan.data, !options.dataDir.empty());
  // The sheet's table and kept games are in the folder it was found for.
  if (plan.sheet.dataDir != plan.data.dir) plan.data = {plan.sheet.dataDir, "the player's own folder"};
  if (!plan.sheet.bytes.empty())
    plan.digest =
        Sha256Of(std::string_view(reinterpret_cast<const char*>(plan.sheet.bytes.data()), plan.sheet.bytes.size()));
  // A recording replays the game it holds, whatever --seed says.
  plan.seed = recording ? script.seed : options.seed ? options.seed : script.seed;
  plan.seedToken =
      recording || options.seedToken.empty() ? script.header.seedToken : std::optional<std::string>(options.seedToken);
  plan.fps =
      plan.kind == RunKind::Replay && !options.fpsGiven ? RecordedPace(script).value_or(kDefaultFps) : options.fps;
  plan.headless = options.headless;
  plan.window = {options.scale,
                 options.fullscreen,
                 options.aspect,
                 options.renderer,
                 options.sensitivity.value_or(1),
                 options.relativeMouse.value_or(false),
                 std::getenv("POPRANGE_SDL_TIMING") != nullptr};
  plan.played = script.header.played.value_or("");
  plan.scriptFile = options.script;
  plan.outputs = {options.record, options.recordText, options.trace, options.screenshot, options.force};
  plan.script = plan.kind == RunKind::Bench && options.script.empty() ? BenchScript() : std::move(script);
  return plan;
}

PlannedRun PlanRun(const Options& options) {
  PlannedRun planned;
  const RunKind kind = KindOf(options);
  std::filesystem::path file = kind == RunKind::Verify   ? options.verify
                               : kind == RunKind::Replay ? options.replay
                                                         : options.script;
  Script script;
  if (IsRecording(kind)) {
    const fs::path asked = file;
    file = FindRecording(asked, options, planned.problem);
    if (file.empty()) {
      planned.status = kExitBadInput;
      planned.plan.kind = kind;
      planned.plan.recording = asked;
      return planned;
    }
  }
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
  if (IsRecording(kind)) planned.plan.recording = file;
  // Before anything is played or recorded: a name no table or recording
  // could hold.
  if (const std::string problem = ThemeNameProblem(planned.plan.sheet.theme); !problem.empty()) {
    planned.problem = "the theme " + planned.plan.sheet.theme + " cannot be played: " + problem;
    planned.status = 2;
  }
  return planned;
}

// An unpaced plan has fps 0, which would divide by zero, so the default pace sets its step.
double FrameStep(const RunPlan& plan) { return 1.0 / (plan.fps > 0 ? plan.fps : kDefaultFps); }

// The sheet's path is dereferenced without a test, so callers check that the sheet was found
// first.
std::string SheetAgainstRecording(const RunPlan& plan) {
  const ThemeSheet& sheet = plan.sheet;
  if (!plan.script.header.sheet) return {};
  if (!plan.digest) return "cannot be replayed: the sheet " + sheet.path->string() + " " + sheet.unread;
  return SheetMismatch(plan.script.header, *plan.digest, sheet.path->string());
}

}  // namespace poprange
