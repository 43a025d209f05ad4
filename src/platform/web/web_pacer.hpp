// The frame pace in milliseconds of any steady clock: frames keep to a fixed
// grid of deadlines, so one a little late is shown at once and the next is
// back on time; one later than a whole period (a hidden tab, a busy
// machine) starts a new grid, since the game counts speed in frames and
// rushing to catch up would play fast.
#pragma once

#include <algorithm>

namespace poprange::web {

class FramePacer {
 public:
  explicit FramePacer(double periodMs) : period_(periodMs) {}

  // When the frame ready at `now` has waited out its pace: never before now.
  // The first frame opens the grid and waits a whole period.
  double Schedule(double now) {
    if (period_ <= 0) return now;
    if (!started_) {
      deadline_ = now + period_;
      started_ = true;
    } else if (now > deadline_ + period_) {
      deadline_ = now;
    }
    const double at = std::max(now, deadline_);
    deadline_ += period_;
    return at;
  }

 private:
  double period_;
  double deadline_ = 0;
  bool started_ = false;
};

}  // namespace poprange::web
