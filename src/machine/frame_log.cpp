/*
 * Turns each frame's tick times into millisecond samples, and after every 300 samples prints their
 * mean, spread and extremes to standard error, then starts a new batch.
 */
#include "machine/frame_log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace poprange {

void FrameLog::Note(uint64_t due, uint64_t woke, uint64_t presented, bool restarted) {
  if (restarted) ++restarts_;
  // The first call only sets the baseline, since a gap needs an earlier frame, so the first report
  // comes with call 301.
  if (lastWoke_ != 0) {
    const auto i = static_cast<std::size_t>(count_++);
    wakeGaps_[i] = static_cast<double>(woke - lastWoke_) * toMs_;
    lateness_[i] = static_cast<double>(woke - due) * toMs_;
    presentTimes_[i] = static_cast<double>(presented - woke) * toMs_;
    presentGaps_[i] = static_cast<double>(presented - lastPresented_) * toMs_;
  }
  lastWoke_ = woke;
  lastPresented_ = presented;
  if (count_ < kFrames) return;
  Report();
  // Emptying the batch here keeps the index below kFrames; lastWoke_ stays, so the next batch's
  // first gap is still measured.
  count_ = 0;
  restarts_ = 0;
}

void FrameLog::Report() const {
  auto line = [](const char* what, const std::array<double, kFrames>& values) {
    double sum = 0, lo = values[0], hi = values[0];
    for (double v : values) {
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    const double mean = sum / kFrames;
    // Squares are later divided by kFrames, giving the population deviation.
    double square = 0;
    for (double v : values) square += (v - mean) * (v - mean);
    std::fprintf(stderr, "poprange:   %-18s mean %7.3f ms  sd %6.3f ms  min %7.3f ms  max %7.3f ms\n", what, mean,
                 std::sqrt(square / kFrames), lo, hi);
  };
  std::fprintf(stderr, "poprange: the last %d frames (%d restarted the pace):\n", kFrames, restarts_);
  line("wake-up interval", wakeGaps_);
  line("wake past deadline", lateness_);
  line("mouse to shown", presentTimes_);
  line("present interval", presentGaps_);
}

}  // namespace poprange
