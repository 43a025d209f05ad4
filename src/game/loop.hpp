#pragma once

#include "game/context.hpp"

namespace poprange {

enum class FrameEnd { Continue, TimeUp, Escape };

// Starts the clock and the score panel's glide.
void StartGame(Context& ctx);
// One frame: the rules, the drawing, the time test and the Escape test.
FrameEnd RunFrame(Context& ctx);
// The whole game and what follows it; returns the program's exit status.
int RunGame(Context& ctx);

}  // namespace poprange
