#pragma once

#include "game/context.hpp"

namespace poprange {

// Composes the frame in offScreen from backdrop; the clock is read once, for
// the seconds left.
void DrawFrame(Context& ctx);
// Puts offScreen onto the display and presents it: the port shows it and
// holds the frame's pace.
void PresentFrame(Context& ctx);

}  // namespace poprange
