// The theme's table of the ten best scores: its file, the name entry and the
// table screen.
#pragma once

#include <filesystem>
#include <string>

#include "platform/machine.hpp"
#include "scores/score_table.hpp"

namespace poprange {

struct ScoresOutcome {
  int status = 0;        // 0, or 1 when the table could not be read or saved
  std::string message;   // the message shown and written to standard error
  Flow flow = Flow::Go;  // the machine asked to end during the name entry or a wait
};

// Loads (or creates) the table file, asks for a name when score earns a
// place, sorts, shows, saves, beeps and waits. The text is in textColour.
ScoresOutcome ShowHighScores(Machine& machine, const std::filesystem::path& file, int16_t score, int textColour,
                             HighScoreTable& table);

}  // namespace poprange
