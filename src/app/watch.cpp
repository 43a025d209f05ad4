/*
 * Checks that a recording can be replayed, then plays it in the window through the same RunPlanned
 * path, with parts that stop at the recording's end and show its table. CheckReplay works on the
 * plan alone and needs no window. A Replay plays through a WatchPlatform set over the window and
 * the headless recording.
 */
#include "app/watch.hpp"

#include "app/game_record.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "game/loop.hpp"
#include "machine/host.hpp"
#include "replay/recording_bounds.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"

namespace poprange {

// The order matters: the sheet is looked for by theme, and SheetAgainstRecording expects a sheet
// that was found. The frames themselves are checked last.
int CheckReplay(const RunPlan& plan) {
  if (plan.sheet.theme.empty()) {
    WriteErrorLine("poprange: " + PathText(plan.recording) + " does not say its theme; name it after the file");
    return kExitBadInput;
  }
  if (!plan.sheet.found) {
    WriteErrorLine("poprange: the theme " + plan.sheet.theme + " has no sheet in " +
                   PathText(SheetsFolder(plan.data.dir)) + " to replay " + PathText(plan.recording) + " on");
    return kExitFailed;
  }
  if (const std::string problem = SheetAgainstRecording(plan); !problem.empty()) {
    WriteErrorLine("poprange: " + PathText(plan.recording) + " " + problem);
    return kExitFailed;
  }
  if (const std::optional<RecordingFault> fault = ImpossibleInRecording(plan.script)) {
    WriteErrorLine("poprange: " + PathText(plan.recording) + " cannot be replayed" +
                   (fault->frame ? " (frame " + std::to_string(*fault->frame) + ")" : std::string()) + ": " +
                   fault->reason);
    return kExitFailed;
  }
  return kExitOk;
}

namespace {

// The recording's game, and the table it recorded, shown and never saved.
class ReplayParts final : public RunParts {
 public:
  explicit ReplayParts(const RunPlan& plan) : plan_(plan) {}
  // No further than the recording goes.
  Task<FrameEnd> Play(Context& ctx) override { return PlayGame(ctx, FramesToReplay(plan_.script)); }
  Task<RunEnd> TimeUp(Context& ctx) override {
    const RecordingHeader& header = plan_.script.header;
    HighScoreTable table;
    // Only a full table counts as recorded; any other number of rows falls back to the score file,
    // and to the default table when that file gives none.
    if (header.table.size() == kTableRows) {
      table = TableOf(header);
    } else {
      // A recording made before recordings held the table shows the table as it is now.
      const TableLoad load = LoadScoreFile(TableFile(plan_.data.dir, plan_.sheet.theme));
      table = load.kind == TableLoad::Kind::Table ? load.table : DefaultScoreTable();
    }
    // The place is left empty and replay is set, so the end of the game is told this is no new
    // result.
    const TableGame game{
        .place = {}, .atStart = table, .score = ctx.state.score, .textColour = ctx.state.textColour, .replay = true};
    co_return co_await EndOfGame(ctx, game);
  }

 private:
  const RunPlan& plan_;
};

}  // namespace

// The members are made in the order the class declares them, so recording_ is there before watch_
// takes it, and the context comes last, on top of watch_.
Replay::Replay(Platform& window, const RunPlan& plan)
    : plan_(plan), window_(window), recording_(plan.script), watch_(window, recording_) {
  ctx_ = std::make_unique<Context>(watch_);
  ctx_->machine.SetPace(plan.fps);
}

Task<RunEnd> Replay::Play() {
  // parts lives in this coroutine's frame, so it lasts until RunPlanned is done with it.
  ReplayParts parts(plan_);
  co_return co_await RunPlanned(plan_, *ctx_, parts);
}

int Replay::Run() {
  const RunEnd end = RunToEnd(ctx_->machine, Play());
  while (!watch_.EndSeen()) window_.Sleep(window_.Ticks() + kEndLook);
  return ExitStatus(end);
}

}  // namespace poprange
