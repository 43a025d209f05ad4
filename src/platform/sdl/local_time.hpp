// The local time of day, as the clock and the screenshots' names read it.
#pragma once

#include <ctime>

namespace poprange::sdl {

inline std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace poprange::sdl
