// The time the board stamps on what it receives.
#pragma once

#include <string>

namespace poprange::board {

// Now in UTC as YYYY-MM-DDTHH:MM:SSZ.
std::string UtcNow();

}  // namespace poprange::board
