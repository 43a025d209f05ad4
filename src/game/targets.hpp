// The lives of targets and sparks; the only code that adds or removes records.
#pragma once

#include "game/context.hpp"

namespace poprange {

// Stores one spark at (x, y) if fewer than 99 are in play; draws its image,
// dx and dy in that order. No draw when there is no room.
bool AddSpark(Context& ctx, int16_t x, int16_t y, SparkKind kind);
// Leaves spark picture `slot` on the backdrop at (x, y), for good, and says
// which rows it touched.
void LeaveMark(Context& ctx, int slot, int16_t x, int16_t y);
// One chance in spawnOdds a frame; the chance is drawn even when full.
void TrySpawnTarget(Context& ctx);
void UpdateSparks(Context& ctx);
void UpdateTargets(Context& ctx);
// One pass of adjacent swaps carries the one dead record to the end.
void CompactSparks(Context& ctx);
void CompactTargets(Context& ctx);

}  // namespace poprange
