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

RunEnd EndOfGame(Context& ctx, const TableGame& game) {
  Machine& machine = ctx.machine;
  machine.Beep();
  // From here the score is the player's, however the program ends.
  OweScore(&game);
  // A frozen picture with the timer at 1 would look like a hang.
  machine.WaitForKey(kNoticeTimeUp);
  // Ended at the wait, the game still keeps its score: the table is saved
  // with no name, and nothing more is shown.
  HighScoreTable table;
  const ScoresOutcome outcome = ShowHighScores(machine, game, table);
  if (!outcome.message.empty()) WriteErrorLine(outcome.message);
  RunEnd end{outcome.status, outcome.flow};
  if (outcome.savedOver) end.place = PlaceTaken(*outcome.savedOver, ctx.state.score);
  return end;
}

RunEnd RunPlanned(const RunPlan& plan, Context& ctx, RunParts& parts) {
  if (const std::optional<StartEnd> end = OpenTheme(ctx, StartSettingsFrom(plan))) return {end->status, end->flow};
  if (const std::optional<RunEnd> end = parts.BeforeLoading(ctx)) return *end;
  if (const std::optional<StartEnd> end = LoadTheme(ctx)) return {end->status, end->flow};
  parts.BeforePlay(ctx);
  switch (parts.Play(ctx)) {
    case FrameEnd::TimeUp:
      return parts.TimeUp(ctx);
    case FrameEnd::Quit:
      return {kExitOk, ctx.machine.Status()};
    case FrameEnd::Escape:
    case FrameEnd::Continue:
      break;
  }
  return {kExitOk, Flow::Go};
}

namespace {

// The game played for the table: the table checked before it, a recording
// begun when it starts, the table shown and saved when its time is up.
class PlayParts final : public RunParts {
 public:
  PlayParts(const RunPlan& plan, GameLog& log) : plan_(plan), log_(log) {}

  std::optional<RunEnd> BeforeLoading(Context& ctx) override {
    // A table that could not take the score is found now, not after the game.
    table_ = FindTable(plan_.data.dir, plan_.userFolder, plan_.sheet.theme);
    if (!table_.problem.empty()) return RunEnd{kExitFailed, ReportTableProblem(ctx.machine, table_.problem)};
    if (!table_.warning.empty()) WriteErrorLine(table_.warning);
    if (const std::string note = WhereTheScoreGoes(table_.place); !note.empty()) WriteErrorLine(note);
    return std::nullopt;
  }
  void BeforePlay(Context& ctx) override { log_.BeforePlay(HeaderFor(plan_, ctx, table_.table), plan_.seed); }
  RunEnd TimeUp(Context& ctx) override {
    return EndOfGame(ctx, TableGame{.place = table_.place,
                                    .atStart = table_.table,
                                    .score = ctx.state.score,
                                    .textColour = ctx.state.textColour,
                                    .recording = [this] { return KeptRecording(log_); },
                                    .atStartRead = table_.read});
  }

 private:
  const RunPlan& plan_;
  GameLog& log_;
  TableCheck table_;
};

}  // namespace

RunEnd RunProgram(const RunPlan& plan, Context& ctx) {
  // Every game is recorded in memory, so that one that earns a place can be
  // kept; the files asked for are finished however the run ends, even by a
  // closed window.
  GameLog log(ctx);
  std::string error;
  if (!log.Open({plan.outputs.record, plan.outputs.recordText, plan.outputs.trace}, error)) {
    WriteErrorLine("poprange: " + error);
    return {kExitBadInput, Flow::Go};
  }
  PlayParts parts(plan, log);
  RunEnd end = RunPlanned(plan, ctx, parts);
  if (!log.Close(error, end.flow != Flow::Go)) {
    WriteErrorLine("poprange: " + error);
    if (end.flow == Flow::Go && end.status == kExitOk) end.status = kExitFailed;
  }
  return end;
}

}  // namespace poprange
