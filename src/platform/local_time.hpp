// The local date and time, as the clock, the screenshots' names and a
// recording's "played" read it.
#pragma once

#include <chrono>
#include <ctime>

namespace poprange {

inline std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

// Seconds since local midnight now, with their fraction: the clock a port
// reads once as the run starts.
inline double LocalSecondsNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(t);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace poprange
