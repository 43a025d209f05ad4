// The theme's table of the ten best: names and scores, best first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include "facts/table_rows.hpp"

namespace poprange {

struct HighScoreTable {
  std::array<std::string, kTableRows> highNames;
  std::array<int16_t, kTableRows> highScores{};
};

}  // namespace poprange
