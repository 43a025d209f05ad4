/*
 * Formats the current time in UTC, through gmtime_r so workers can call it together.
 */
#include "board/clock.hpp"

#include <ctime>

namespace poprange::board {

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace poprange::board
