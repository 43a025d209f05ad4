// The local date and time, as the clock, the screenshots' names and a
// recording's "played" read it.
#pragma once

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

}  // namespace poprange
