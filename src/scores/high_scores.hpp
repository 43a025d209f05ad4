// The theme's table of the ten best scores: its file, the name entry and the
// table screen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/console.hpp"
#include "files/disk.hpp"
#include "files/file_set.hpp"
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
  // The game's recording, kept with the table when the game takes a place
  // (in place.recordings, at its row); none when it gives nothing.
  std::function<std::optional<std::string>()> recording{};
  // The file's stamp when atStart was read from it: while the file still
  // has it, atStart is the table and the file is not read again.
  std::optional<FileStamp> atStartRead{};
};

// A port may end the program without letting the run return (a page that
// is closed). From Owe(game) on, the game's score is owed to its table until
// the table screen saves it; SaveNow saves it then and there, with the name
// typed so far (empty if none), as the screen would have, and the screen
// saves it no more. Nothing happens when nothing is owed. The run owns one;
// the game it names outlives the owing.
class OwedScore {
 public:
  void Owe(const TableGame& game) {
    *this = {};
    game_ = &game;
  }
  void Clear() { *this = {}; }
  void SaveNow();

  // For the table screen.
  const TableGame* Game() const { return game_; }
  void Typing(const std::string* line) { typing_ = line; }
  // The name entered, taken as it is.
  void Named(const std::string* name) {
    typing_ = name;
    named_ = true;
  }
  bool SavedAlready() const { return saved_; }
  // The name as SaveNow would save it now.
  std::string NameSoFar() const;

 private:
  const TableGame* game_ = nullptr;
  const std::string* typing_ = nullptr;  // the name as it is being typed
  bool named_ = false;                   // typing_ is the name entered
  bool saved_ = false;                   // by SaveNow, so the screen saves it no more
};

// Loads (or creates) the table file, asks for a name when score earns a
// place, sorts, shows, saves, beeps and waits. The text is in textColour.
// The save reads the table again under its lock and puts the new entry in
// that, so that two games ending together both keep their scores; the table
// and the kept recordings change together or not at all. A program ended
// at the name entry (or by the machine before) still saves the score, with
// the name typed so far. A table that cannot be saved in its place is saved
// beside it (RescuePath), and the message names that file. The score is owed
// (owed, if given) while the screen runs.
Task<ScoresOutcome> ShowHighScores(Machine& machine, const TableGame& game, HighScoreTable& table,
                                   OwedScore* owed = nullptr);
// Where each row of a saved table came from: the row (0 to 9) it held in
// the table as read, or kNewRow for the new entry.
using RowOrigins = std::array<int, kTableRows>;
inline constexpr int kNewRow = -1;

// The kept recordings (dir/<N>.rec, dir being the set's folder number
// folder) follow their rows: the recording of each row that moved goes
// where the row went, recording to the new entry's (none: that place keeps
// none), and the recording of a row that left the table goes. Staged as
// files of the set, made by its Commit. Empty, or what went wrong.
std::string StageKeptRecordings(FileSet& set, std::size_t folder, const std::filesystem::path& dir,
                                const RowOrigins& origins, std::optional<std::string_view> recording);
// The same for a sorted table that a new entry joins at place (1 to 10):
// the rows from place on move down one and the tenth's goes.
std::string StageKeptRecordings(FileSet& set, std::size_t folder, const std::filesystem::path& dir, int place,
                                std::string_view recording);

// A table found unusable before the game: the message on the 640 x 480 text
// screen and on standard error, then a wait for a key. The caller ends the
// program with status 1.
Task<Flow> ReportTableProblem(Machine& machine, std::string message);

// The same for a table file of its own, with nothing read before the game.
Task<ScoresOutcome> ShowHighScores(Machine& machine, std::filesystem::path file, int16_t score, int textColour,
                                   HighScoreTable& table);

}  // namespace poprange
