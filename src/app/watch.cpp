#include "app/watch.hpp"

#include <algorithm>
#include <cmath>

#include "app/game_record.hpp"
#include "app/script_file.hpp"
#include "files/console.hpp"
#include "files/files.hpp"
#include "game/loop.hpp"
#include "replay/recording_header.hpp"
#include "scores/score_file.hpp"
#include "startup/startup.hpp"

namespace poprange {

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
  return 30;
}

std::optional<Script> PrepareReplay(Options& options, int& status) {
  std::string problem;
  std::optional<Script> script = LoadScript(options.replay, problem, "recording");
  status = 2;
  if (!script) {
    WriteErrorLine("poprange: " + problem);
    return std::nullopt;
  }
  if (options.themeWords.empty()) options.themeWords = script->header.theme.value_or("");
  if (options.themeWords.empty()) {
    WriteErrorLine("poprange: " + PathText(options.replay) + " does not say its theme; name it after the file");
    return std::nullopt;
  }
  status = 1;
  const std::filesystem::path dataDir = ResolveDataDir(options);
  const std::string theme = ReadThemeName(options.themeWords);
  const std::optional<std::filesystem::path> sheet = SheetPath(dataDir, theme);
  if (!CheckSheet(sheet)) {
    WriteErrorLine("poprange: the theme " + theme + " has no sheet in " + PathText(EntryIgnoringCase(dataDir, "gfx")) +
                   " to replay " + PathText(options.replay) + " on");
    return std::nullopt;
  }
  if (script->header.sheet) {
    std::optional<Sha256Digest> digest = Sha256OfFile(*sheet, problem);
    if (digest) problem = SheetMismatch(script->header, *digest, PathText(*sheet));
    if (!problem.empty()) {
      WriteErrorLine("poprange: " + PathText(options.replay) + " " + problem);
      return std::nullopt;
    }
  }
  status = 0;
  options.seed = script->seed;
  if (!options.fpsGiven) options.fps = RecordedPace(*script);
  return script;
}

Replay::Replay(Platform& window, const Script& script) : recording_(script), watch_(window, recording_) {
  ctx_ = std::make_unique<Context>(watch_);
  if (script.header.table.size() == kTableRows) {
    table_ = TableOf(script.header);
    tableKnown_ = true;
  }
}

int Replay::Run(const Options& options) {
  Context& ctx = *ctx_;
  RunEnd end;
  if (const std::optional<StartEnd> start = StartProgram(ctx, StartSettingsFrom(options))) {
    end = {start->status, start->flow};
  } else if (PlayGame(ctx) == FrameEnd::TimeUp) {
    // A recording made before recordings held the table shows the table as it is now.
    HighScoreTable table = table_;
    if (!tableKnown_) {
      const TableLoad load =
          LoadScoreFile(EntryIgnoringCase(EntryIgnoringCase(ctx.dataDir, "high"), ctx.themeName + ".dat"));
      table = load.kind == TableLoad::Kind::Table ? load.table : DefaultScoreTable();
    }
    TableGame game{
        .place = {}, .atStart = table, .score = ctx.state.score, .textColour = ctx.state.textColour, .replay = true};
    end = EndOfGame(ctx, game);
  } else {
    end = {0, ctx.machine.Status()};
  }
  watch_.HoldTheEnd();
  return ExitStatus(end);
}

}  // namespace poprange
