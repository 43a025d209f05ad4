// The recordings of the games in a theme's table, kept beside it as
// <place>.rec for places 1 to 10 in the folder the table's place names
// (high/recordings/<THEME>/), moving down and dropping off with the table's
// rows. The table's save writes them (scores/high_scores.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include "facts/table_rows.hpp"

namespace poprange {

inline constexpr int kKeptPlaces = static_cast<int>(kTableRows);

// folder / "<place>.rec"
std::filesystem::path KeptRecordingPath(const std::filesystem::path& folder, int place);

// The place (1 to 10) a new score takes in the table, or 0 for none: it
// must beat the tenth, and goes below the scores it only equals, as the
// table's own sort puts it.
int PlaceTaken(const std::array<int16_t, kTableRows>& scores, int16_t score);

}  // namespace poprange
