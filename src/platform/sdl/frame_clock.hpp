// The port's time: the high-resolution counter and a sleep to a tick, under
// the shared pace and midnight clock (platform/frame_pace.hpp).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/frame_pace.hpp"
#include "platform/sdl/frame_log.hpp"

namespace poprange::sdl {

class FrameClock {
 public:
  // fps 0 runs unpaced; a log reports the pace when asked (POPRANGE_SDL_TIMING).
  FrameClock(int fps, bool log);
  ~FrameClock();  // gives the system's timer period back
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  uint64_t Now() const;
  uint64_t TicksPerSecond() const { return frequency_; }
  float SecondsSinceMidnight() const { return clock_.Read(Now()); }
  // The game's time stops while the window is minimised.
  void Hold() { clock_.Hold(Now()); }
  void Resume() { clock_.Resume(Now()); }

  // A frame has just been presented at `presented`: waits until the next
  // one is due. The next frame reads the mouse as this wait ends.
  void PaceFrame(uint64_t presented);

 private:
  void WaitUntil(uint64_t tick) const;

  uint64_t frequency_;
  FramePace pace_;
  MidnightClock clock_;
  std::optional<FrameLog> log_;
  uint64_t spinMicroseconds_ = 0;
  unsigned timerPeriod_ = 0;  // ms asked of the system's timer, 0 for none

  // The frame now being made: when its wait ended, when it was due.
  bool framePaced_ = false;
  uint64_t frameDue_ = 0, frameWoke_ = 0;
  bool frameRestarted_ = false;
};

}  // namespace poprange::sdl
