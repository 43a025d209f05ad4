/*
 * Names kept recordings by place and finds the place a new score takes.
 */
#include "replay/kept_recordings.hpp"

#include <string>

namespace poprange {

std::filesystem::path KeptRecordingPath(const std::filesystem::path& folder, int place) {
  return folder / (std::to_string(place) + ".rec");
}

int PlaceTaken(const std::array<int16_t, kTableRows>& scores, int16_t score) {
  if (score <= scores.back()) return 0;
  int place = 1;
  // The last row, already beaten, is skipped; over rows 50, 40, 40, 30 and lower, a 40 takes place
  // 4.
  for (std::size_t i = 0; i + 1 < kTableRows; ++i)
    if (scores[i] >= score) ++place;
  return place;
}

}  // namespace poprange
