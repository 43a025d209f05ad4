// Where a theme's table lives, decided and checked before the game, so that
// a table that cannot be read or written is found before 90 seconds of play
// would be lost to it.
#pragma once

#include <filesystem>
#include <string>

#include "files/files.hpp"
#include "scores/score_table.hpp"

namespace poprange {

struct TablePlace {
  std::filesystem::path file;      // where the table is read and saved
  std::filesystem::path seedFrom;  // the installed table a new per-user one starts from; empty for none
  std::filesystem::path userHigh;  // the per-user high/ folder, for a rescue; empty for none
};

struct TableCheck {
  TablePlace place;
  HighScoreTable table;  // as it stands now, for a rescue if the file breaks during the game
  // The table file's stamp when table was read from it; nothing when table
  // is not the file's (a new table, or the installed one a player's starts as).
  std::optional<FileStamp> read;
  std::string problem;  // empty when the table can be read and written
};

// base/high/<THEME>.dat, folder and file matched without regard to case.
std::filesystem::path TableFile(const std::filesystem::path& base, const std::string& themeName);

// high/<THEME>.dat in the data folder, folder and file matched without
// regard to case, when it can be written there; else the same in the
// user's folder, starting from the data folder's table until the first
// save. Reads the table and makes sure it can be saved; creates at most the
// high/ folder.
TableCheck FindTable(const std::filesystem::path& dataDir, const std::filesystem::path& userFolder,
                     const std::string& themeName);

// A file beside the table (or in the per-user folder) that a table which
// could not be saved in its place goes to instead; never an existing file.
std::filesystem::path RescuePath(const TablePlace& place);

}  // namespace poprange
