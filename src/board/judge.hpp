// What the board makes of a recording sent to it: replayed in-process by the
// very code --verify runs, on a sheet the board serves, bounded in bytes
// before it is unpacked and in frames before it is played.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board/store.hpp"
#include "script/script.hpp"

namespace poprange::board {

// A whole game is about 4-6 KB compressed and 140 KB as text.
inline constexpr std::size_t kMostCompressedBytes = 64 * 1024;
inline constexpr std::size_t kMostTextBytes = 1024 * 1024;
// 90 seconds at the fastest pace the game allows, and a little: a bound on
// the CPU time one game can take before any of it is played.
inline constexpr uint64_t kMostFramesPlayed = 91'000 + 1'000;
// The CPU time one replay may take on its thread; a whole game takes about
// 11 ms, the longest the frame bound lets in well under half a second.
inline constexpr double kMostCpuSeconds = 2.0;

struct ServedSheet {
  std::string theme;
  std::string bytes;
};
// The sheet the board serves with this SHA-256 (64 hex digits), if any.
using SheetFinder = std::function<std::optional<ServedSheet>(const std::string& digest)>;

enum class Judged : uint8_t {
  Proved,        // plays consistently: game holds it
  Refused,       // replayed, and not the game it says: frame and reason
  NotRecording,  // no recording, or one cut off: reason
  TooLarge,      // over the limits: reason
  UnknownSheet,  // names no sheet, or one the board does not serve: reason
  NoWholeGame,   // no game played to its end: reason
};

struct Judgement {
  Judged judged = Judged::NotRecording;
  std::optional<uint64_t> frame;
  std::string reason;
  NewGame game;                          // when proved: all but the name the sender may give and the time received
  bool earnedPlace = false;              // in the player's own table: the name was typed in the game
  std::optional<std::string> seedToken;  // the token the recording's header names, not yet checked
  double cpuSeconds = 0;                 // the replay's, on this thread
};

// A replay still playing after mostCpuSeconds of its thread's CPU time is
// stopped there and refused.
Judgement JudgeRecording(std::string_view body, const SheetFinder& findSheet, double mostCpuSeconds = kMostCpuSeconds);

}  // namespace poprange::board
