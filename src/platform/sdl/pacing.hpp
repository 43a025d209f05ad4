// A steady frame rate counted in ticks of any monotonic clock.
#pragma once

#include <algorithm>
#include <cstdint>

namespace poprange::sdl {

class FramePacer {
 public:
  explicit FramePacer(uint64_t period) : period_(period) {}

  // The tick at which the frame that is ready at `now` should be shown;
  // never earlier than now. Frames keep to a fixed grid of deadlines, so a
  // frame a little late is shown at once and the next one is back on time.
  // A frame later than a whole period starts a new grid instead: the game
  // counts speed in frames, and rushing to catch up would play fast.
  uint64_t Schedule(uint64_t now) {
    restarted_ = !started_ || now > deadline_ + period_;
    if (restarted_) deadline_ = now;
    started_ = true;
    const uint64_t at = std::max(now, deadline_);
    deadline_ += period_;
    return at;
  }

  // Whether the last Schedule started a new grid.
  bool Restarted() const { return restarted_; }
  uint64_t Period() const { return period_; }

 private:
  uint64_t period_;
  uint64_t deadline_ = 0;
  bool started_ = false;
  bool restarted_ = false;
};

}  // namespace poprange::sdl
