#include "app/run.hpp"

#include <cstdio>
#include <system_error>

#include "app/data_dir.hpp"
#include "app/game_record.hpp"
#include "files/console.hpp"
#include "machine/notices.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/record.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"

namespace poprange {

StartSettings StartSettingsFrom(const RunPlan& plan) {
  StartSettings settings{plan.seed, plan.sheet, {}, {}};
  settings.missingSheetNotes = [&plan](const std::string& theme) {
    return MissingSheetNotes(plan.data, plan.dataGiven, theme);
  };
  settings.missingSheetHelp = [&plan](const std::string& theme) {
    return MissingSheetHelp(plan.data, plan.dataGiven, theme);
  };
  return settings;
}

int ExitStatus(const RunEnd& end) {
  switch (end.flow) {
    case Flow::Go:
    case Flow::Quit:
      // A window closed at a message's wait ends as the key would have: a
      // missing sheet is status 1 either way.
      return end.status;
    case Flow::InputEnded:
      WriteErrorLine("poprange: the script has no key left for a wait");
      return kExitNoKeyLeft;
  }
  return end.status;
}

Task<RunEnd> EndOfGame(Context& ctx, const TableGame& game, OwedScore* owedBy) {
  OwedScore ownOwed;
  OwedScore& owed = owedBy ? *owedBy : ownOwed;
  Machine& machine = ctx.machine;
  machine.Beep();
  // From here the score is the player's, however the program ends.
  owed.Owe(game);
  // A frozen picture with the timer at 1 would look like a hang.
  // Only entry 9 is compared, as the table will compare it; a table there
  // was none of yet is the default one.
  const bool place = (game.atStart ? *game.atStart : DefaultScoreTable()).highScores[kTableRows - 1] < game.score;
  co_await machine.WaitForKey(place ? kWaitTimeUpPlace : kWaitTimeUp);
  // Ended at the wait, the game still keeps its score: the table is saved
  // with no name, and nothing more is shown.
  HighScoreTable table;
  const ScoresOutcome outcome = co_await ShowHighScores(machine, game, table, &owed);
  if (!outcome.message.empty()) WriteErrorLine(outcome.message);
  RunEnd end{outcome.status, outcome.flow};
  if (outcome.savedOver) end.place = PlaceTaken(*outcome.savedOver, ctx.state.score);
  co_return end;
}

Task<RunEnd> RunPlanned(const RunPlan& plan, Context& ctx, RunParts& parts) {
  const StartSettings settings = StartSettingsFrom(plan);
  if (const std::optional<StartEnd> end = co_await OpenTheme(ctx, settings)) co_return RunEnd{end->status, end->flow};
  if (const std::optional<RunEnd> end = co_await parts.BeforeLoading(ctx)) co_return *end;
  if (const std::optional<StartEnd> end = co_await LoadTheme(ctx)) co_return RunEnd{end->status, end->flow};
  parts.BeforePlay(ctx);
  switch (co_await parts.Play(ctx)) {
    case FrameEnd::TimeUp:
      co_return co_await parts.TimeUp(ctx);
    case FrameEnd::Quit:
      co_return RunEnd{kExitOk, ctx.machine.Status()};
    case FrameEnd::Escape:
    case FrameEnd::Continue:
      break;
  }
  co_return RunEnd{kExitOk, Flow::Go};
}

namespace {

// The game played for the table: the table checked before it, a recording
// begun when it starts, the table shown and saved when its time is up.
class PlayParts final : public RunParts {
 public:
  PlayParts(const RunPlan& plan, GameLog& log, OwedScore* owed) : plan_(plan), log_(log), owed_(owed) {}

  Task<std::optional<RunEnd>> BeforeLoading(Context& ctx) override {
    // A table that could not take the score is found now, not after the game.
    table_ = FindTable(plan_.data.dir, plan_.userFolder, plan_.sheet.theme);
    if (!table_.problem.empty()) {
      const Flow flow = co_await ReportTableProblem(ctx.machine, table_.problem);
      co_return RunEnd{kExitFailed, flow};
    }
    if (!table_.warning.empty()) WriteErrorLine(table_.warning);
    if (const std::string note = WhereTheScoreGoes(table_.place); !note.empty()) WriteErrorLine(note);
    co_return std::nullopt;
  }
  void BeforePlay(Context& ctx) override { log_.BeforePlay(HeaderFor(plan_, ctx, table_.table), plan_.seed); }
  Task<RunEnd> TimeUp(Context& ctx) override {
    const TableGame game{.place = table_.place,
                         .atStart = table_.table,
                         .score = ctx.state.score,
                         .textColour = ctx.state.textColour,
                         .recording = [this] { return KeptRecording(log_); },
                         .atStartRead = table_.read};
    co_return co_await EndOfGame(ctx, game, owed_);
  }

 private:
  const RunPlan& plan_;
  GameLog& log_;
  OwedScore* owed_;
  TableCheck table_;
};

}  // namespace

Task<RunEnd> RunProgram(const RunPlan& plan, Context& ctx, OwedScore* owed) {
  // Every game is recorded in memory, so that one that earns a place can be
  // kept; the files asked for are finished however the run ends, even by a
  // closed window.
  GameLog log(ctx);
  std::string error;
  if (!log.Open({plan.outputs.record, plan.outputs.recordText, plan.outputs.trace}, error)) {
    WriteErrorLine("poprange: " + error);
    co_return RunEnd{kExitBadInput, Flow::Go};
  }
  PlayParts parts(plan, log, owed);
  RunEnd end = co_await RunPlanned(plan, ctx, parts);
  if (!log.Close(error, end.flow != Flow::Go)) {
    WriteErrorLine("poprange: " + error);
    if (end.flow == Flow::Go && end.status == kExitOk) end.status = kExitFailed;
  }
  co_return end;
}

}  // namespace poprange
