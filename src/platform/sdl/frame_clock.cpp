#include "platform/sdl/frame_clock.hpp"

#include <SDL.h>

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>
#elif defined(__linux__)
#include <sys/prctl.h>
#endif

#include "platform/local_time.hpp"

namespace poprange::sdl {
namespace {

// A frame's wait sleeps to this many microseconds before its end and spins
// the rest. Linux wakes a sleep with a 1 ns timer slack within about
// 0.1 ms, so it need not spin at all; Windows wakes on its timer period,
// made as fine as the system allows while the window is open, and spins
// that last period.
#ifdef _WIN32
constexpr uint64_t kSleepSlackMicroseconds = 200;
#else
constexpr uint64_t kSleepSlackMicroseconds = 0;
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
      pace_(frequency_, fps),
      clock_(LocalSecondsSinceMidnight(), SDL_GetPerformanceCounter(), frequency_) {
  if (log) log_.emplace(frequency_);
#ifdef _WIN32
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
    timerPeriod_ = caps.wPeriodMin;
  spinMicroseconds_ = (timerPeriod_ != 0 ? timerPeriod_ * 1000ULL : 15600ULL) + kSleepSlackMicroseconds;
#else
#if defined(__linux__)
  // The default 50 us slack lets the kernel wake the sleep that late.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  spinMicroseconds_ = kSleepSlackMicroseconds;
#endif
}

FrameClock::~FrameClock() {
#ifdef _WIN32
  if (timerPeriod_ != 0) timeEndPeriod(timerPeriod_);
#endif
}

uint64_t FrameClock::Now() const { return SDL_GetPerformanceCounter(); }

void FrameClock::WaitUntil(uint64_t tick) const {
  const uint64_t spin = frequency_ * spinMicroseconds_ / 1000000;
  for (;;) {
    const uint64_t now = Now();
    if (now >= tick) return;
    const uint64_t left = tick - now;
    if (left > spin) std::this_thread::sleep_for(std::chrono::microseconds((left - spin) * 1000000 / frequency_));
  }
}

void FrameClock::PaceFrame(uint64_t presented) {
  // Must come before the fields are overwritten: they still describe the frame just presented. The
  // first call has no wait behind it to log.
  if (log_ && framePaced_) log_->Note(frameDue_, frameWoke_, presented, frameRestarted_);
  const uint64_t due = pace_.Due(presented);
  if (pace_.Paced()) WaitUntil(due);
  framePaced_ = true;
  frameDue_ = due;
  frameWoke_ = Now();
  frameRestarted_ = pace_.Restarted();
}

}  // namespace poprange::sdl
