// The theme's table of the ten best scores: its file, the name entry and the
// table screen.
#pragma once

#include <filesystem>
#include <string>

#include "game/context.hpp"

namespace poprange {

struct ScoresOutcome {
  int status = 0;       // 0, or 1 when the table could not be read or saved
  std::string message;  // the message shown and written to standard error
};

// Loads (or creates) ctx.scoresDir / (themeName + ".dat"), asks for a name
// when the score earns a place, sorts, shows, saves, beeps and waits.
ScoresOutcome ShowHighScores(Context& ctx);

}  // namespace poprange
