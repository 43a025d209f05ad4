// The rows of a theme's score table. The table the game keeps, its file, the
// table a recording states and the games kept beside it all have this many,
// so every room that speaks of the table sees the one number.
#pragma once

#include <cstddef>

namespace poprange {

inline constexpr std::size_t kTableRows = 10;

}  // namespace poprange
