#include "scores/high_scores.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "files/disk.hpp"
#include "files/file_lock.hpp"
#include "files/file_set.hpp"
#include "files/path_text.hpp"

#include "files/console.hpp"
#include "machine/line_input.hpp"
#include "machine/notices.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace {

constexpr std::size_t kNameLength = 25;  // what fits between column 16 and the edge

// Breaks a message at blanks so that no word is cut at the row's end.
void WriteWrapped(Machine& machine, std::string_view text) {
  for (std::string_view row : WrapAtBlanks(text, static_cast<std::size_t>(machine.text.Columns())))
    machine.WriteLine(row);
}

// origins, when given, follows the rows: where each one came from.
void SortTable(HighScoreTable& table, RowOrigins* origins = nullptr) {
  // A pass of neighbour swaps for each row: equal scores keep their order, so
  // a new score ends up below an older equal one.
  for (std::size_t pass = 0; pass < kTableRows; ++pass) {
    for (std::size_t i = 1; i < table.highScores.size(); ++i) {
      if (table.highScores[i] > table.highScores[i - 1]) {
        std::swap(table.highScores[i], table.highScores[i - 1]);
        std::swap(table.highNames[i], table.highNames[i - 1]);
        if (origins) std::swap((*origins)[i], (*origins)[i - 1]);
      }
    }
  }
}

// The table as its file holds it now: the one read before the game while
// the file keeps the size and time it had then, else the file read again.
TableLoad TableNow(const TableGame& game) {
  if (!game.atStart || !game.atStartRead || StampOf(game.place.file) != game.atStartRead)
    return LoadScoreFile(game.place.file);
  TableLoad same;
  same.kind = TableLoad::Kind::Table;
  same.table = *game.atStart;
  same.stamp = game.atStartRead;
  return same;
}

// A port whose files are a copy of a store that others write too (the
// page's tabs) has its turn at it before the table is read: the host's turns
// go by until it comes, as nothing may block.
Task<Flow> StoreTurnTaken(Machine& machine) {
  if (AskStoreTurn())
    while (!StoreTurnHeld()) co_await machine.Turn();
  co_return machine.Status();
}

// What the table is before the name entry, or the message when it cannot be
// read and nothing read before the game stands in for it.
std::optional<std::string> LoadTable(const TableGame& game, HighScoreTable& table, bool& rescue) {
  if (game.replay) {
    table = game.atStart ? *game.atStart : DefaultScoreTable();
    return std::nullopt;
  }
  TableLoad load = TableNow(game);
  switch (load.kind) {
    case TableLoad::Kind::Broken:
      if (!game.atStart) return load.message;
      table = *game.atStart;
      rescue = true;
      return load.message;
    case TableLoad::Kind::Missing: {
      // A per-user table starts as the installed one.
      TableLoad seed;
      if (!game.place.seedFrom.empty()) seed = LoadScoreFile(game.place.seedFrom);
      table = seed.kind == TableLoad::Kind::Table ? std::move(seed.table) : DefaultScoreTable();
      // The file exists from here on even if the program ends during the name
      // entry; a failure shows up again at the save. Under the lock, and only
      // if still missing: another game may have saved its score meanwhile.
      const FileLock lock(game.place.file);
      if (lock.Locked() && LoadScoreFile(game.place.file).kind == TableLoad::Kind::Missing)
        SaveScoreFile(game.place.file, table);
      return std::nullopt;
    }
    case TableLoad::Kind::Table:
      table = std::move(load.table);
      break;
  }
  return std::nullopt;
}

void ShowTable(Machine& machine, const HighScoreTable& table) {
  machine.WriteLine("");
  machine.WriteLine("HIGHSCORE TABLE");
  machine.WriteLine("");
  for (int k = 0; k < static_cast<int>(kTableRows); ++k) {
    const auto i = static_cast<std::size_t>(k);
    machine.text.PlaceCursor(k + 7, 3);
    machine.WriteInteger(table.highScores[i]);
    machine.text.PlaceCursor(k + 7, 16);
    machine.WriteLine(table.highNames[i]);
  }
}

struct Saved {
  std::string problem;                                  // empty when the table is in its place
  std::filesystem::path instead;                        // where it went instead, if anywhere
  std::optional<std::array<int16_t, kTableRows>> over;  // the scores it replaced, when saved in its place
};

// The place (1 to 10) a new score takes among scores: below the ones it
// only equals, as the sort puts it.
int PlaceAmong(const std::array<int16_t, kTableRows>& scores, int16_t score) {
  int place = 1;
  for (std::size_t i = 0; i + 1 < kTableRows; ++i)
    if (scores[i] >= score) ++place;
  return place;
}

// The new entry in the table's last row, if it still beats it, and the
// table sorted; the place it took, or 0. origins, when given, says where
// each row of the sorted table came from: a table read out of order moves
// more rows than the new entry's.
int Enter(HighScoreTable& table, const std::optional<std::string>& name, int16_t score, RowOrigins* origins = nullptr) {
  if (origins)
    for (std::size_t i = 0; i < kTableRows; ++i) (*origins)[i] = static_cast<int>(i);
  int place = 0;
  if (name && table.highScores.back() < score) {
    place = PlaceAmong(table.highScores, score);
    table.highScores.back() = score;
    table.highNames.back() = *name;
    if (origins) origins->back() = kNewRow;
  }
  SortTable(table, origins);
  return place;
}

}  // namespace

std::string StageKeptRecordings(FileSet& set, std::size_t folder, const std::filesystem::path& dir,
                                const RowOrigins& origins, std::optional<std::string_view> recording) {
  std::error_code ec;
  for (std::size_t row = 0; row < kTableRows; ++row) {
    const int from = origins[row];
    if (from == static_cast<int>(row)) continue;
    const std::string name = std::to_string(row + 1) + ".rec";
    if (from == kNewRow) {
      if (!recording) {
        set.Remove(folder, name);
      } else if (std::string problem = set.Put(folder, name, *recording); !problem.empty()) {
        return problem;
      }
      continue;
    }
    const std::filesystem::path old = dir / (std::to_string(from + 1) + ".rec");
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, ec))) {
      set.Remove(folder, name);
      continue;
    }
    std::ifstream in(old, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return "reading " + PathText(old) + " failed";
    if (std::string problem = set.Put(folder, name, bytes); !problem.empty()) return problem;
  }
  return {};
}

std::string StageKeptRecordings(FileSet& set, std::size_t folder, const std::filesystem::path& dir, int place,
                                std::string_view recording) {
  RowOrigins origins{};
  for (int row = 0; row < static_cast<int>(kTableRows); ++row)
    origins[static_cast<std::size_t>(row)] = row < place - 1 ? row : row == place - 1 ? kNewRow : row - 1;
  return StageKeptRecordings(set, folder, dir, origins, recording);
}

namespace {

// The kept recordings moved with their rows, and this game's put at its
// place; empty, or what went wrong.
std::string StageRecordings(FileSet& set, const TableGame& game, const RowOrigins& origins, int place) {
  const std::filesystem::path& kept = game.place.recordings;
  RowOrigins unmoved{};
  for (std::size_t i = 0; i < kTableRows; ++i) unmoved[i] = static_cast<int>(i);
  if (kept.empty() || origins == unmoved) return {};
  const std::optional<std::string> recording =
      place > 0 && game.recording ? game.recording() : std::optional<std::string>();
  std::error_code ec;
  const bool anyKept = std::filesystem::is_directory(kept, ec);
  // Rows that moved in a folder with no recordings move nothing.
  if (!recording && !anyKept) return {};
  std::filesystem::create_directories(kept, ec);
  if (ec) return "the folder " + PathText(kept) + " cannot be made (" + ReasonFor(ec.value()) + ")";
  return StageKeptRecordings(set, 1, kept, origins,
                             recording ? std::optional<std::string_view>(*recording) : std::nullopt);
}

// Under the table's lock: the table read again, as another game may have
// saved it meanwhile, the new entry put in, and the table saved with the
// kept recordings.
Saved SaveUnderLock(const TableGame& game, HighScoreTable& table, const std::optional<std::string>& name) {
  const std::filesystem::path& file = game.place.file;
  const FileLock lock(file);
  if (!lock.Locked()) {
    // Not for ever: the score is kept aside, and the player told.
    Enter(table, name, game.score);
    return {CannotBeWritten(file, lock.Why()), {}, {}};
  }
  TableLoad now = TableNow(game);
  if (now.kind == TableLoad::Kind::Broken) {
    Enter(table, name, game.score);
    return {now.message, {}, {}};
  }
  table = TableOrSeed(std::move(now), game.place);
  const std::array<int16_t, kTableRows> over = table.highScores;
  RowOrigins origins{};
  const int place = Enter(table, name, game.score, &origins);
  if (TableIsReadOnly(file)) return {CannotBeWritten(file, "it is read-only"), {}, {}};

  const std::filesystem::path target = LinkTarget(file);
  const std::filesystem::path& kept = game.place.recordings;
  if (!FolderTakesFiles(target.parent_path())) {
    // A shared table in a folder only its owner writes: in place, alone.
    const std::string problem = SaveScoreFile(file, table);
    return {problem, {}, problem.empty() ? std::optional(over) : std::nullopt};
  }
  FileSet set(SaveJournal(game.place), {target.parent_path(), kept.empty() ? target.parent_path() : kept});
  std::string problem = set.Put(0, PathText(target.filename()), FormatScoreTable(table));
  if (problem.empty()) problem = StageRecordings(set, game, origins, place);
  if (problem.empty()) problem = set.Commit();
  if (!problem.empty()) return {CannotBeWritten(file, problem), {}, {}};
  return {{}, {}, over};
}

// Saves the table in its place or, failing that, beside it.
Saved SaveTable(const TableGame& game, HighScoreTable& table, const std::optional<std::string>& name,
                std::string problem) {
  Saved saved;
  if (problem.empty()) {
    saved = SaveUnderLock(game, table, name);
  } else {
    Enter(table, name, game.score);
    saved.problem = std::move(problem);
  }
  if (saved.problem.empty()) return saved;
  const std::filesystem::path rescue = RescuePath(game.place);
  if (!rescue.empty() && SaveScoreFile(rescue, table).empty()) saved.instead = rescue;
  return saved;
}

}  // namespace

std::string OwedScore::NameSoFar() const {
  if (!typing_) return {};
  return named_ ? *typing_ : ItemSoFar(*typing_);
}

void OwedScore::SaveNow() {
  if (!game_ || saved_ || game_->replay) return;
  const TableGame& game = *game_;
  const std::optional<std::string> name = NameSoFar();
  saved_ = true;
  // Ended at the time's-up wait of a first game, before the table's folder
  // was made.
  std::error_code ec;
  std::filesystem::create_directories(game.place.file.parent_path(), ec);
  HighScoreTable table;
  bool rescue = false;
  const std::optional<std::string> unread = LoadTable(game, table, rescue);
  if (unread && !rescue) return;
  const Saved saved = SaveTable(game, table, name, rescue ? *unread : std::string{});
  if (!saved.problem.empty()) WriteErrorLine(saved.problem);
}

Task<ScoresOutcome> ShowHighScores(Machine& machine, const TableGame& game, HighScoreTable& table, OwedScore* owedBy) {
  OwedScore ownOwed;
  OwedScore& owed = owedBy ? *owedBy : ownOwed;
  machine.text.SetTextColour(game.textColour);

  // A missing folder is made; if that fails, the save below says so.
  std::error_code ec;
  if (!game.replay) std::filesystem::create_directories(game.place.file.parent_path(), ec);

  if (!game.replay) co_await StoreTurnTaken(machine);
  bool rescue = false;
  const std::optional<std::string> unread = LoadTable(game, table, rescue);
  LetGoOfStoreTurn();
  if (unread && !rescue) {
    machine.ClearScreen();
    WriteWrapped(machine, *unread);
    machine.Beep();
    owed.Clear();
    // A co_await inside a braced list is one of GCC 12's faults: waited apart.
    const Flow flow = co_await machine.WaitForKey(kWaitEnd);
    co_return ScoresOutcome{kExitFailed, *unread, flow, {}};
  }

  machine.ClearScreen();
  // The name typed so far stands even when the program is ended meanwhile:
  // the game ran to its end and keeps its score.
  if (owed.Game() != &game) owed.Owe(game);
  std::optional<std::string> name;
  Flow flow = machine.Status();
  if (table.highScores.back() < game.score) {
    machine.WriteLine("You got a place in the highscore table.");
    name.emplace();
    owed.Typing(&*name);
    machine.ShowNotice(kWaitName);
    flow = co_await InputItem(machine, "You name?...", kNameLength, *name, kWaitName);
    machine.ShowNotice({});
    owed.Named(&*name);
  }

  // The table is read again for the save, as the store's other writers left it.
  if (!game.replay) co_await StoreTurnTaken(machine);
  ScoresOutcome outcome;
  Saved saved;
  const bool savedAlready = owed.SavedAlready();
  owed.Clear();
  if (game.replay || savedAlready) {
    Enter(table, name, game.score);
  } else {
    saved = SaveTable(game, table, name, rescue ? *unread : std::string{});
  }
  LetGoOfStoreTurn();
  outcome.savedOver = saved.over;
  if (!saved.problem.empty()) {
    outcome.status = kExitFailed;
    outcome.message = saved.problem;
    // The screen has room for the file's name only; standard error has the whole path.
    if (!saved.instead.empty()) outcome.message += " The new table is in " + PathText(saved.instead) + ".";
  }
  if (flow != Flow::Go) {
    outcome.flow = flow;
    co_return outcome;
  }
  ShowTable(machine, table);
  if (!saved.problem.empty()) {
    machine.WriteLine("");
    WriteWrapped(machine, saved.problem);
    if (!saved.instead.empty()) machine.WriteLine("Saved as " + PathText(saved.instead.filename()) + " instead.");
  } else if (!game.replay) {
    if (const std::string note = WhereTheScoreGoes(game.place, true); !note.empty()) {
      machine.WriteLine("");
      WriteWrapped(machine, note);
    }
  }
  machine.Beep();
  outcome.flow = co_await machine.WaitForKey(kWaitEnd);
  co_return outcome;
}

Task<Flow> ReportTableProblem(Machine& machine, std::string message) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  WriteWrapped(machine, message);
  WriteErrorLine(message);
  co_return co_await machine.WaitForKey(kWaitEnd);
}

Task<ScoresOutcome> ShowHighScores(Machine& machine, std::filesystem::path file, int16_t score, int textColour,
                                   HighScoreTable& table) {
  const TableGame game{TablePlace{std::move(file), {}, {}, {}, {}}, std::nullopt, score, textColour};
  co_return co_await ShowHighScores(machine, game, table);
}

}  // namespace poprange
