// The theme's table of the ten best scores: its file, the name entry and the
// table screen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/console.hpp"
#include "machine/machine.hpp"
#include "scores/score_table.hpp"
#include "scores/table_place.hpp"

namespace poprange {

struct ScoresOutcome {
  int status = kExitOk;  // or kExitFailed when the table could not be read or saved
  std::string message;   // the message shown and written to standard error
  Flow flow = Flow::Go;  // the machine asked to end during the name entry or a wait
  // The scores as loaded, before the new one went in; set only when the new
  // table is saved in its place, so that what is kept beside it can follow.
  std::optional<std::array<int16_t, kTableRows>> savedOver;
};

// The end of one game, for the table.
struct TableGame {
  TablePlace place;
  // The table as it was read before the game: if the file breaks meanwhile,
  // the new score goes into this copy, saved beside it, not lost.
  std::optional<HighScoreTable> atStart;
  int16_t score = 0;
  int textColour = 0;
  // A replay: the table is atStart, shown as the game showed it, and no file
  // is read or written.
  bool replay = false;
};

// Loads (or creates) the table file, asks for a name when score earns a
// place, sorts, shows, saves, beeps and waits. The text is in textColour. A
// table that cannot be saved in its place is saved beside it
// (RescuePath), and the message names that file.
ScoresOutcome ShowHighScores(Machine& machine, const TableGame& game, HighScoreTable& table);
// A table found unusable before the game: the message on the 640 x 480 text
// screen and on standard error, then a wait for a key. The caller ends the
// program with status 1.
Flow ReportTableProblem(Machine& machine, const std::string& message);

// The same for a table file of its own, with nothing read before the game.
ScoresOutcome ShowHighScores(Machine& machine, const std::filesystem::path& file, int16_t score, int textColour,
                             HighScoreTable& table);

}  // namespace poprange
