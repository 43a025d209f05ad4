// Where a theme's table lives, decided and checked before the game, so that
// a table that cannot be read or written is found before 90 seconds of play
// would be lost to it.
#pragma once

#include <filesystem>
#include <string>

#include "files/disk.hpp"
#include "scores/score_file.hpp"
#include "scores/score_table.hpp"

namespace poprange {

struct TablePlace {
  std::filesystem::path file;      // where the table is read and saved
  std::filesystem::path seedFrom;  // the installed table a new per-user one starts from; empty for none
  std::filesystem::path userHigh;  // the per-user high/ folder, for a rescue; empty for none
  // The recordings of the games in the table, <place>.rec; empty where none
  // are kept (a table written in place, in a folder that takes no files,
  // cannot change in one step with them).
  std::filesystem::path recordings;
  // The data folder's table when it is read-only in a folder the player may
  // write, and file is the per-user one in its stead: the player is told.
  std::filesystem::path readOnly;
};

// "The file high/T.dat is read-only: this game's score goes to ..." when
// place keeps the scores apart from a read-only table; empty otherwise.
// shortly: the read-only file by its name alone, for the table screen.
std::string WhereTheScoreGoes(const TablePlace& place, bool shortly = false);

struct TableCheck {
  TablePlace place;
  HighScoreTable table;  // as it stands now, for a rescue if the file breaks during the game
  // The table file's stamp when table was read from it; nothing when table
  // is not the file's (a new table, or the installed one a player's starts as).
  std::optional<FileStamp> read;
  std::string problem;  // empty when the table can be read and written
  std::string warning;  // what the player is told and the game goes on: a journal left alone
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

// high/recordings/<THEME>: the folder of a theme's kept recordings, which
// no table name (<THEME>.dat) can meet.
std::filesystem::path RecordingsFolder(const std::filesystem::path& highDir, const std::string& themeName);

// Where a save of the table and its recordings lists its renames until they
// are made: beside the table's own file.
std::filesystem::path SaveJournal(const TablePlace& place);

// The leftovers of a save ended by a kill: the renames it had committed to
// are made, its temporaries removed; and recordings kept the old way, in
// high/<THEME>/, move to their own folder. Takes the table's lock. A
// journal that asks for more than a save does is left alone: the answer
// says so, naming it; empty otherwise.
std::string TidyTable(const TablePlace& place, const std::string& themeName);

// A file beside the table (or in the per-user folder) that a table which
// could not be saved in its place goes to instead; never an existing file.
std::filesystem::path RescuePath(const TablePlace& place);

// The table as its file holds it now or, while there is none, the table the
// player's own starts from.
HighScoreTable TableOrSeed(TableLoad now, const TablePlace& place);

// What the player is told when the table cannot be saved.
std::string CannotBeWritten(const std::filesystem::path& file, const std::string& problem);

}  // namespace poprange
