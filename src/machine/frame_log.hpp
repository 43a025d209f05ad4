// How well frames keep time, reported every few hundred frames on standard
// error (POPRANGE_SDL_TIMING). Counts in ticks of any clock; stores nothing
// that grows.
#pragma once

#include <array>
#include <cstdint>

namespace poprange {

class FrameLog {
 public:
  static constexpr int kFrames = 300;

  explicit FrameLog(uint64_t ticksPerSecond) : toMs_(1000.0 / static_cast<double>(ticksPerSecond)) {}

  // One frame: when it was due, when the wait for it ended (the frame reads
  // the mouse then), when its present returned, and whether it started a new
  // pace. "mouse to shown" is the last minus the second.
  void Note(uint64_t due, uint64_t woke, uint64_t presented, bool restarted);

 private:
  void Report() const;

  double toMs_;
  std::array<double, kFrames> wakeGaps_{}, lateness_{}, presentTimes_{}, presentGaps_{};
  int count_ = 0, restarts_ = 0;
  uint64_t lastWoke_ = 0, lastPresented_ = 0;
};

}  // namespace poprange
