// The game's frames, from the start time to the time test that ends them.
#pragma once

#include "game/context.hpp"

namespace poprange {

enum class FrameEnd {
  Continue,
  TimeUp,  // the 90 seconds are over
  Escape,  // the player pressed Escape
  Quit,    // the machine asked the program to end (a closed window)
};

// Starts the clock and the score panel's glide.
void StartGame(Context& ctx);
// One frame: read input, the rules, draw, present; then the time test and
// the key poll.
FrameEnd RunFrame(Context& ctx);
// Frames back to back, the host waiting out the pace between them, until
// one ends the game; returns how it ended.
Task<FrameEnd> PlayGame(Context& ctx);
// The same for at most mostFrames frames: Continue when the game has not
// ended by then.
Task<FrameEnd> PlayGame(Context& ctx, uint64_t mostFrames);

}  // namespace poprange
