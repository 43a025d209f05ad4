#include "app/run.hpp"

#include <cstdio>
#include <system_error>

#include "app/data_dir.hpp"
#include "app/game_record.hpp"
#include "files/console.hpp"
#include "game/loop.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/record.hpp"
#include "scores/high_scores.hpp"

namespace poprange {

std::filesystem::path ResolveDataDir(const Options& options) { return ChooseDataDir(options.dataDir).dir; }

StartSettings StartSettingsFrom(const Options& options) {
  StartSettings settings{options.seed, options.themeWords, ResolveDataDir(options), {}};
  settings.missingSheetNotes = [given = options.dataDir](const std::string& theme) {
    return MissingSheetNotes(given, theme);
  };
  return settings;
}

int ExitStatus(const RunEnd& end) {
  switch (end.flow) {
    case Flow::Go:
      return end.status;
    case Flow::Quit:
      return 0;
    case Flow::InputEnded:
      WriteErrorLine("poprange: the script has no key left for a wait");
      return 3;
  }
  return end.status;
}

RunEnd EndOfGame(Context& ctx, const TableGame& game) {
  Machine& machine = ctx.machine;
  machine.Beep();
  // A frozen picture with the timer at 1 would look like a hang.
  machine.SetTitle("poprange \xE2\x80\x94 time's up: press a key");
  const Flow waited = machine.WaitForKey();
  machine.SetTitle("poprange");
  if (waited != Flow::Go) return {0, waited};
  HighScoreTable table;
  const ScoresOutcome outcome = ShowHighScores(machine, game, table);
  if (!outcome.message.empty() && outcome.flow == Flow::Go) WriteErrorLine(outcome.message);
  RunEnd end{outcome.status, outcome.flow};
  if (outcome.savedOver) end.place = PlaceTaken(*outcome.savedOver, ctx.state.score);
  return end;
}

namespace {

RunEnd RunStartAndGame(const Options& options, Context& ctx, GameLog& log) {
  if (const std::optional<StartEnd> end = OpenTheme(ctx, StartSettingsFrom(options))) return {end->status, end->flow};
  // A table that could not take the score is found now, not after the game.
  const TableCheck table = FindTable(ctx.dataDir, ctx.machine.UserFolder(), ctx.themeName);
  if (!table.problem.empty()) return {1, ReportTableProblem(ctx.machine, table.problem)};
  ctx.scoresDir = table.place.file.parent_path();
  if (const std::optional<StartEnd> end = LoadTheme(ctx)) return {end->status, end->flow};
  log.BeforePlay(HeaderFor(options, ctx, table.table));
  switch (PlayGame(ctx)) {
    case FrameEnd::TimeUp:
      return EndOfGame(ctx, TableGame{.place = table.place,
                                      .atStart = table.table,
                                      .score = ctx.state.score,
                                      .textColour = ctx.state.textColour});
    case FrameEnd::Quit:
      return {0, ctx.machine.Status()};
    case FrameEnd::Escape:
    case FrameEnd::Continue:
      break;
  }
  return {0, Flow::Go};
}

}  // namespace

RunEnd RunProgram(const Options& options, Context& ctx) {
  // Every game is recorded in memory, so that one that earns a place can be
  // kept; the files asked for are finished however the run ends, even by a
  // closed window.
  GameLog log(ctx);
  std::string error;
  if (!log.Open({options.record, options.recordText, options.trace}, error)) {
    WriteErrorLine("poprange: " + error);
    return {2, Flow::Go};
  }
  RunEnd end = RunStartAndGame(options, ctx, log);
  if (!log.Close(error, end.flow != Flow::Go)) {
    WriteErrorLine("poprange: " + error);
    if (end.flow == Flow::Go && end.status == 0) end.status = 1;
  }
  if (end.place > 0) {
    if (const std::string problem = KeepGame(ctx, log, end.place); !problem.empty()) {
      WriteErrorLine("poprange: " + problem);
      if (end.flow == Flow::Go && end.status == 0) end.status = 1;
    }
  }
  return end;
}

}  // namespace poprange
