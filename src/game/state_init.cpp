/*
 * Resets the state and its tables first, then sets the non-zero start values, which the reset
 * would otherwise erase.
 */
#include "game/state_init.hpp"

namespace poprange {

void InitGameState(Context& ctx) {
  ctx.state = GameState{};
  ctx.targets.fill(TargetRecord{});
  ctx.sparks.fill(SparkRecord{});
  ctx.ammoSlots.fill(0);

  GameState& s = ctx.state;
  s.frameToggle = 1;
  s.maxTargets = 30;
  s.spawnOdds = 5;
  s.maxSparks = 100;
  s.ammoCapacity = 11;
  s.ammo = s.ammoCapacity;
  s.multiplier = 1;
}

}  // namespace poprange
