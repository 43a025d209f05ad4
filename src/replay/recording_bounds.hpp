// What no real game can hold, found in a recording before it is replayed,
// and how far a replay of it may go: a recording states its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "script/script.hpp"

namespace poprange {

// No game shows this many frames: 90 seconds at the fastest pace the game
// allows (1,000 frames a second) is about 91,000, and an unpaced game stays
// far below as well.
inline constexpr uint64_t kMostFrames = 1'000'000;

// The loading screen's readings a replay hands back at most: its typing
// spins on the clock, and a window reads it some hundred thousand times;
// more would only keep a replay spinning.
inline constexpr uint64_t kMostLoadingReadings = 50'000'000;

// Seconds a frame, from the fastest pace (--fps 1000) to the slowest (1).
inline constexpr double kShortestStep = 1.0 / 1000.0, kLongestStep = 1.0;

struct RecordingFault {
  std::optional<uint64_t> frame;  // where, when that is a frame
  std::string reason;
};

// An end or a frame past any game's, a step no pace gives, a loading screen
// longer than any, a clock that runs backwards: the first such thing, or
// nothing.
std::optional<RecordingFault> ImpossibleInRecording(const Script& script);

// The last frame any "at" line speaks of.
uint64_t LastFrameNamed(const Script& script);

// The frames a replay shows at most: up to the end the recording states
// (a headless script states none, and may play up to kMostFrames).
uint64_t FramesToReplay(const Script& script);

}  // namespace poprange
