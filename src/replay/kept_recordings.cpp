#include "replay/kept_recordings.hpp"

#include <string>

namespace poprange {

std::filesystem::path KeptRecordingPath(const std::filesystem::path& folder, int place) {
  return folder / (std::to_string(place) + ".rec");
}

int PlaceTaken(const std::array<int16_t, 10>& scores, int16_t score) {
  if (score <= scores[9]) return 0;
  int place = 1;
  for (int i = 0; i < 9; ++i)
    if (scores[static_cast<std::size_t>(i)] >= score) ++place;
  return place;
}

}  // namespace poprange
