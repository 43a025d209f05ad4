// The player's side of a frame, called in this order by the loop.
#pragma once

#include "game/context.hpp"

namespace poprange {

void ReadAim(Context& ctx);
void MovePanels(Context& ctx);
void UpdateRecoil(Context& ctx);
void TryReload(Context& ctx);
void AdvanceShells(Context& ctx);
void TryFire(Context& ctx);
void TestHits(Context& ctx);

}  // namespace poprange
