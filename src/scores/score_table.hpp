// The theme's table of the ten best: names and scores, best first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace poprange {

struct HighScoreTable {
  std::array<std::string, 10> highNames;
  std::array<int16_t, 10> highScores{};
};

}  // namespace poprange
