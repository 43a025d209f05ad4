#include "game/loop.hpp"

#include <cmath>

#include "game/draw_frame.hpp"
#include "game/player.hpp"
#include "game/targets.hpp"
#include "platform/console.hpp"
#include "scores/high_scores.hpp"

namespace poprange {

void StartGame(Context& ctx) {
  ctx.platform.BeginPlay();
  ctx.state.startTime = std::floor(ReadClock(ctx));
  ctx.state.scorePanelTargetX = 271;
  ctx.state.scorePanelTargetY = 151;
}

FrameEnd RunFrame(Context& ctx) {
  ReadAim(ctx);
  MovePanels(ctx);
  UpdateRecoil(ctx);
  TryReload(ctx);
  AdvanceShells(ctx);
  TryFire(ctx);
  TrySpawnTarget(ctx);
  UpdateSparks(ctx);
  UpdateTargets(ctx);
  DrawFrame(ctx);

  const double clock = ReadClock(ctx);
  ctx.frameInputs.clockTest = clock;
  const bool timeUp = std::floor(clock) > std::floor(ctx.state.startTime + 89);
  // When the time is up the end sequence follows at once; no key is taken.
  ctx.frameInputs.key = timeUp ? std::nullopt : ctx.platform.PollKey();
  if (ctx.observer) ctx.observer->OnFrame(ctx, ctx.platform.FramesShown() - 1);
  if (timeUp) return FrameEnd::TimeUp;
  if (ctx.frameInputs.key == kKeyEscape) return FrameEnd::Escape;
  return FrameEnd::Continue;
}

int RunGame(Context& ctx) {
  StartGame(ctx);
  for (;;) {
    const FrameEnd end = RunFrame(ctx);
    if (end == FrameEnd::Escape) return 0;
    if (end == FrameEnd::TimeUp) break;
  }
  ctx.platform.Beep();
  ctx.platform.WaitForKey();
  const ScoresOutcome outcome = ShowHighScores(ctx);
  if (!outcome.message.empty()) WriteErrorLine(outcome.message);
  return outcome.status;
}

}  // namespace poprange
