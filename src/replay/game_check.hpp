// The check a recording carries, so that a replay can tell that it plays
// the game recorded: a CRC-32 over the trace lines of every frame played so
// far (docs/replays.md), chained from frame 0.
#pragma once

#include <cstdint>

#include "game/context.hpp"
#include "replay/trace.hpp"

namespace poprange {

// A check line every this many frames (a second at the default pace), and
// one for the last frame.
inline constexpr uint64_t kCheckEvery = 30;

class GameCheck {
 public:
  // Takes in frame `frame` of play, once it is over; returns the check so far.
  uint32_t Add(const Context& ctx, uint64_t frame);
  uint32_t Value() const { return crc_; }

 private:
  TraceFormatter format_;
  uint32_t crc_ = 0;
};

}  // namespace poprange
