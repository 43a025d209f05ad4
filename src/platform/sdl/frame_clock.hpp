// The port's time: the high-resolution counter, the time of day read from
// it, and the pace of the frames.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/sdl/frame_log.hpp"
#include "platform/sdl/pacing.hpp"

namespace poprange::sdl {

class FrameClock {
 public:
  // fps 0 runs unpaced; a log reports the pace when asked (POPRANGE_SDL_TIMING).
  FrameClock(int fps, bool log);

  uint64_t Now() const;
  uint64_t TicksPerSecond() const { return frequency_; }
  // Seconds since local midnight: the time of day at start, carried on by
  // the counter, so it never jumps with the system clock.
  float SecondsSinceMidnight() const;

  // A frame has just been presented at `presented`: waits until the next
  // one is due. The next frame reads the mouse as this wait ends.
  void PaceFrame(uint64_t presented);

 private:
  void WaitUntil(uint64_t tick) const;

  uint64_t frequency_;
  int fps_;
  FramePacer pacer_;
  double clockAtStart_ = 0;
  uint64_t counterAtStart_ = 0;
  std::optional<FrameLog> log_;

  // The frame now being made: when its wait ended, when it was due.
  bool framePaced_ = false;
  uint64_t frameDue_ = 0, frameWoke_ = 0;
  bool frameRestarted_ = false;
};

}  // namespace poprange::sdl
