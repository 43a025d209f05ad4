// One run: start-up from the plan, the game, and what follows it. Play,
// --replay, --verify and --bench are this run with their own parts; the
// program's own (the beep, the wait, the table, the recording kept) is
// RunProgram.
#pragma once

#include <optional>

#include "app/run_plan.hpp"
#include "game/context.hpp"
#include "game/loop.hpp"
#include "scores/high_scores.hpp"
#include "startup/startup.hpp"

namespace poprange {

// What start-up takes from the plan.
StartSettings StartSettingsFrom(const RunPlan& plan);

// How a run ended: its exit status, and whether the machine cut it short.
struct RunEnd {
  int status = kExitOk;
  Flow flow = Flow::Go;
  int place = 0;  // the row the game took in the saved table (1 to 10), or 0
};

// The exit status for main: a run cut short by a script with no key left
// is kExitNoKeyLeft (and says so); one ended by the machine (a closed
// window) keeps its own: 0 for a game, 1 for a missing sheet.
int ExitStatus(const RunEnd& end);

// When the time is up: the beep, a wait for a key, then the table; the
// score owed to it meanwhile (owed, if given).
Task<RunEnd> EndOfGame(Context& ctx, const TableGame& game, OwedScore* owed = nullptr);

// What one kind of run does at each step; by default nothing but the game.
class RunParts {
 public:
  virtual ~RunParts() = default;
  // Between the sheet and the loading screen; an end given ends the run there.
  virtual Task<std::optional<RunEnd>> BeforeLoading(Context&) { co_return std::nullopt; }
  // Start-up is over; the game is next.
  virtual void BeforePlay(Context&) {}
  // The game's frames, until one ends it.
  virtual Task<FrameEnd> Play(Context& ctx) { return PlayGame(ctx); }
  // What follows a game whose time is up.
  virtual Task<RunEnd> TimeUp(Context&) { co_return RunEnd{}; }
};

// Start-up from the plan (the sheet's bytes as read), the game, and what
// the parts do around them.
Task<RunEnd> RunPlanned(const RunPlan& plan, Context& ctx, RunParts& parts);

// The program's run: the game, recorded, with the table checked before it
// and shown and saved after it. The context is the caller's so that tools
// and tests can look at it afterwards; so is owed, if given, the score a
// port that ends the program without a return can still save.
Task<RunEnd> RunProgram(const RunPlan& plan, Context& ctx, OwedScore* owed = nullptr);

}  // namespace poprange
