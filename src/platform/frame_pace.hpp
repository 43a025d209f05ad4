// The time every port keeps alike, counted in ticks of its own steady clock:
// a steady frame rate, and the time of day the game reads. A port supplies
// only the ticks, a sleep to a tick and the time of day at its start.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace poprange {

class FramePacer {
 public:
  explicit FramePacer(uint64_t period) : period_(period) {}

  // The tick at which the frame that is ready at `now` should be shown;
  // never earlier than now. Frames keep to a fixed grid of deadlines, so a
  // frame a little late is shown at once and the next one is back on time.
  // A frame later than `periods` whole periods starts a new grid instead:
  // the game counts speed in frames, and rushing to catch up would play
  // fast. One period in play; a replay sped up n times may be n late, a
  // period of the viewer's time, since its host runs several in one turn.
  uint64_t Schedule(uint64_t now, uint64_t periods = 1) {
    restarted_ = !started_ || now > deadline_ + period_ * periods;
    if (restarted_) deadline_ = now;
    started_ = true;
    const uint64_t at = std::max(now, deadline_);
    deadline_ += period_;
    return at;
  }

  // Whether the last Schedule started a new grid.
  bool Restarted() const { return restarted_; }

 private:
  uint64_t period_;
  uint64_t deadline_ = 0;
  bool started_ = false;
  bool restarted_ = false;
};

// The pace of shown frames: fps frames a second, or none (fps 0).
class FramePace {
 public:
  FramePace(uint64_t ticksPerSecond, int fps)
      : paced_(fps > 0), pacer_(fps > 0 ? ticksPerSecond / static_cast<uint64_t>(fps) : 1) {}

  // A frame was shown at `shown`: the tick its wait ends, when the next
  // frame reads its input. The first frame shown opens the grid, so the
  // next is due a whole period on. Unpaced, at once. `periods` as Schedule's.
  uint64_t Due(uint64_t shown, uint64_t periods = 1) {
    if (!paced_) return shown;
    if (!opened_) pacer_.Schedule(shown);
    opened_ = true;
    return pacer_.Schedule(shown, periods);
  }
  bool Paced() const { return paced_; }
  bool Restarted() const { return pacer_.Restarted(); }

 private:
  bool paced_;
  bool opened_ = false;
  FramePacer pacer_;
};

// Seconds since local midnight: the time of day at the port's start, carried
// on by its steady ticks, so it never jumps with the system clock. While
// held (a hidden page, a minimised window) the game's time stands still.
class MidnightClock {
 public:
  MidnightClock(double secondsAtStart, uint64_t ticksAtStart, uint64_t ticksPerSecond)
      : secondsAtStart_(secondsAtStart), ticksAtStart_(ticksAtStart), ticksPerSecond_(ticksPerSecond) {}

  float Read(uint64_t now) const {
    const uint64_t counted = (held_ ? heldAt_ : now) - ticksAtStart_ - heldTicks_;
    const double seconds = secondsAtStart_ + static_cast<double>(counted) / static_cast<double>(ticksPerSecond_);
    // The last moments of a day would round up to 86400 as a float.
    return std::min(static_cast<float>(std::fmod(seconds, 86400.0)), std::nextafter(86400.0f, 0.0f));
  }

  void Hold(uint64_t now) {
    if (held_) return;
    held_ = true;
    heldAt_ = now;
  }
  void Resume(uint64_t now) {
    if (!held_) return;
    held_ = false;
    heldTicks_ += now - heldAt_;
  }
  bool Held() const { return held_; }

 private:
  double secondsAtStart_;
  uint64_t ticksAtStart_, ticksPerSecond_;
  bool held_ = false;
  uint64_t heldAt_ = 0, heldTicks_ = 0;
};

}  // namespace poprange
