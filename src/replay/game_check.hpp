// The check a recording carries, so that a replay can tell that it plays
// the game recorded: a CRC-32 over the trace lines of every frame played so
// far (docs/replays.md), chained from frame 0; and the checker that holds a
// replay's frames against a recording's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/context.hpp"
#include "replay/trace.hpp"
#include "script/journal.hpp"
#include "script/script.hpp"

namespace poprange {

class GameCheck {
 public:
  // Takes in frame `frame` of play, once it is over; returns the check so far.
  uint32_t Add(const Context& ctx, uint64_t frame);
  uint32_t Value() const { return crc_; }

 private:
  TraceFormatter format_;
  uint32_t crc_ = 0;
};

// Where a replay first played otherwise than its recording says.
struct CheckFault {
  uint64_t frame = 0;
  std::string why;
};

// Holds each frame of a replay against the check the recording has for it.
class GameChecker {
 public:
  explicit GameChecker(const std::vector<ScriptCheck>& checks) : checks_(checks) {}
  // Frame `frame` is over with this score and check.
  void Compare(uint64_t frame, int16_t score, uint32_t crc);
  // The first frame that differed.
  const std::optional<CheckFault>& Fault() const { return fault_; }

 private:
  const std::vector<ScriptCheck>& checks_;
  std::size_t next_ = 0;
  std::optional<CheckFault> fault_;
};

}  // namespace poprange
