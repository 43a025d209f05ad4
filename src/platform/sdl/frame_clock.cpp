#include "platform/sdl/frame_clock.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/sdl/local_time.hpp"

namespace poprange::sdl {
namespace {

// A frame's wait sleeps to this many microseconds before its end and spins
// the rest: enough for a sleep's usual overshoot, little for the processor.
#ifdef _WIN32
constexpr uint64_t kSpinMicroseconds = 2000;
#else
constexpr uint64_t kSpinMicroseconds = 300;
#endif

double LocalSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(t);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

FrameClock::FrameClock(int fps, bool log)
    : frequency_(SDL_GetPerformanceFrequency()),
      fps_(fps),
      pacer_(fps > 0 ? frequency_ / static_cast<uint64_t>(fps) : 1),
      clockAtStart_(LocalSecondsSinceMidnight()),
      counterAtStart_(Now()) {
  if (log) log_.emplace(frequency_);
}

uint64_t FrameClock::Now() const { return SDL_GetPerformanceCounter(); }

float FrameClock::SecondsSinceMidnight() const {
  const double seconds = clockAtStart_ + static_cast<double>(Now() - counterAtStart_) / static_cast<double>(frequency_);
  // The last moments of a day would round up to 86400 as a float.
  return std::min(static_cast<float>(std::fmod(seconds, 86400.0)), std::nextafter(86400.0f, 0.0f));
}

void FrameClock::WaitUntil(uint64_t tick) const {
  const uint64_t spin = frequency_ * kSpinMicroseconds / 1000000;
  for (;;) {
    const uint64_t now = Now();
    if (now >= tick) return;
    const uint64_t left = tick - now;
    if (left > spin) std::this_thread::sleep_for(std::chrono::microseconds((left - spin) * 1000000 / frequency_));
  }
}

void FrameClock::PaceFrame(uint64_t presented) {
  if (log_ && framePaced_) log_->Note(frameDue_, frameWoke_, presented, frameRestarted_);
  uint64_t due = Now();
  if (fps_ > 0) {
    // The first frame shown opens the grid; the next one is due a period on.
    if (!framePaced_) pacer_.Schedule(presented);
    due = pacer_.Schedule(due);
    WaitUntil(due);
  }
  framePaced_ = true;
  frameDue_ = due;
  frameWoke_ = Now();
  frameRestarted_ = pacer_.Restarted();
}

}  // namespace poprange::sdl
