#include "game/loop.hpp"

#include <cmath>
#include <limits>

#include "game/draw_frame.hpp"
#include "game/player.hpp"
#include "game/targets.hpp"

namespace poprange {

namespace {

// After the frame is shown: the time test, then (while there is time) the
// key poll in which Escape ends the game.
FrameEnd EndOfFrame(Context& ctx) {
  const double clock = ctx.machine.ReadClock();
  const bool timeUp = std::floor(clock) > std::floor(ctx.state.startTime + (kGameSeconds - 1));
  // When the time is up the end sequence follows at once; no key is taken.
  const std::optional<int> key = timeUp ? std::nullopt : ctx.machine.PollKey();
  // A frame the machine cut short is not a whole frame of the game.
  if (ctx.machine.Status() != Flow::Go) return FrameEnd::Quit;
  ctx.machine.EndFrame();
  if (timeUp) return FrameEnd::TimeUp;
  if (key == kKeyEscape) return FrameEnd::Escape;
  return FrameEnd::Continue;
}

}  // namespace

void StartGame(Context& ctx) {
  ctx.machine.BeginPlay();
  ctx.state.startTime = std::floor(ctx.machine.ReadClock());
  ctx.state.scorePanelTargetX = kPanelRightX;
  ctx.state.scorePanelTargetY = kPanelBottomY;
}

FrameEnd RunFrame(Context& ctx) {
  ctx.machine.BeginFrame();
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
  PresentFrame(ctx);
  return EndOfFrame(ctx);
}

Task<FrameEnd> PlayGame(Context& ctx) { return PlayGame(ctx, std::numeric_limits<uint64_t>::max()); }

Task<FrameEnd> PlayGame(Context& ctx, uint64_t mostFrames) {
  StartGame(ctx);
  for (uint64_t shown = 0; shown < mostFrames; ++shown) {
    if (const FrameEnd end = RunFrame(ctx); end != FrameEnd::Continue) co_return end;
    // The wait comes between frames, never inside one: each frame's
    // readings, its digits' clock and its time test's, are of one moment.
    co_await ctx.machine.NextFrame();
    if (ctx.machine.Status() != Flow::Go) co_return FrameEnd::Quit;
  }
  co_return FrameEnd::Continue;
}

}  // namespace poprange
