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
  // Takes in a frame's trace line, once the frame is over; returns the check
  // so far.
  uint32_t Add(std::string_view line);
  uint32_t Value() const { return crc_; }

 private:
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

// A replay followed and nothing else: the hook on the input path that holds
// each frame, as it ends, against the recording's checks, recording nothing.
class FollowedGame final : public InputHook {
 public:
  FollowedGame(Context& ctx, const std::vector<ScriptCheck>& checks);
  ~FollowedGame();  // takes itself off the machine
  FollowedGame(const FollowedGame&) = delete;
  FollowedGame& operator=(const FollowedGame&) = delete;

  const std::optional<CheckFault>& Fault() const { return checker_.Fault(); }
  void OnInput(const Input& input) override;

 private:
  Context& ctx_;
  TraceFormatter format_;
  GameCheck check_;
  GameChecker checker_;
};

}  // namespace poprange
