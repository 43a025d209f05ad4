#pragma once

#include "game/context.hpp"

namespace poprange {

// Composes the frame in offScreen from backdrop and shows it; the clock is
// read once, for the seconds left.
void DrawFrame(Context& ctx);

}  // namespace poprange
