#include "scores/high_scores.hpp"

#include <system_error>
#include <utility>

#include "files/console.hpp"
#include "files/files.hpp"
#include "machine/line_input.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace {

constexpr std::size_t kNameLength = 25;  // what fits between column 16 and the edge

// Breaks a message at blanks so that no word is cut at the row's end.
void WriteWrapped(Machine& machine, std::string_view text) {
  for (std::string_view row : WrapAtBlanks(text, static_cast<std::size_t>(machine.text.Columns())))
    machine.WriteLine(row);
}

void SortTable(HighScoreTable& table) {
  // A pass of neighbour swaps for each row: equal scores keep their order, so
  // a new score ends up below an older equal one.
  for (std::size_t pass = 0; pass < kTableRows; ++pass) {
    for (std::size_t i = 1; i < table.highScores.size(); ++i) {
      if (table.highScores[i] > table.highScores[i - 1]) {
        std::swap(table.highScores[i], table.highScores[i - 1]);
        std::swap(table.highNames[i], table.highNames[i - 1]);
      }
    }
  }
}

// What the table is before the name entry, or the message when it cannot be
// read and nothing read before the game stands in for it.
std::optional<std::string> LoadTable(const TableGame& game, HighScoreTable& table, bool& rescue) {
  if (game.replay) {
    table = game.atStart ? *game.atStart : DefaultScoreTable();
    return std::nullopt;
  }
  TableLoad load = LoadScoreFile(game.place.file);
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
      // entry; a failure shows up again at the save.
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
  std::string problem;            // empty when the table is in its place
  std::filesystem::path instead;  // where it went instead, if anywhere
};

// Saves the table in its place or, failing that, beside it.
Saved SaveTable(const TableGame& game, const HighScoreTable& table, std::string problem) {
  if (problem.empty()) problem = SaveScoreFile(game.place.file, table);
  if (problem.empty()) return {};
  const std::filesystem::path rescue = RescuePath(game.place);
  if (!rescue.empty() && SaveScoreFile(rescue, table).empty()) return {problem, rescue};
  return {problem, {}};
}

}  // namespace

ScoresOutcome ShowHighScores(Machine& machine, const TableGame& game, HighScoreTable& table) {
  machine.text.SetTextColour(game.textColour);

  // A missing folder is made; if that fails, the save below says so.
  std::error_code ec;
  if (!game.replay) std::filesystem::create_directories(game.place.file.parent_path(), ec);

  bool rescue = false;
  const std::optional<std::string> unread = LoadTable(game, table, rescue);
  if (unread && !rescue) {
    machine.ClearScreen();
    WriteWrapped(machine, *unread);
    machine.Beep();
    return {kExitFailed, *unread, machine.WaitForKey(), {}};
  }

  machine.ClearScreen();
  const std::array<int16_t, kTableRows> loaded = table.highScores;
  // Only the last row is compared and replaced, whatever the others hold.
  if (table.highScores.back() < game.score) {
    table.highScores.back() = game.score;
    machine.WriteLine("You got a place in the highscore table.");
    if (const Flow f = InputItem(machine, "You name?...", kNameLength, table.highNames.back()); f != Flow::Go)
      return {0, {}, f, {}};
  }
  SortTable(table);
  ShowTable(machine, table);

  ScoresOutcome outcome;
  const Saved saved = game.replay ? Saved{} : SaveTable(game, table, rescue ? *unread : std::string{});
  if (saved.problem.empty() && !game.replay) outcome.savedOver = loaded;
  if (!saved.problem.empty()) {
    machine.WriteLine("");
    WriteWrapped(machine, saved.problem);
    outcome = {kExitFailed, saved.problem, Flow::Go, {}};
    if (!saved.instead.empty()) {
      // The screen has room for the file's name only; standard error has the whole path.
      machine.WriteLine("Saved as " + PathText(saved.instead.filename()) + " instead.");
      outcome.message += " The new table is in " + PathText(saved.instead) + ".";
    }
  }
  machine.Beep();
  outcome.flow = machine.WaitForKey();
  return outcome;
}

Flow ReportTableProblem(Machine& machine, const std::string& message) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  WriteWrapped(machine, message);
  WriteErrorLine(message);
  return machine.WaitForKey();
}

ScoresOutcome ShowHighScores(Machine& machine, const std::filesystem::path& file, int16_t score, int textColour,
                             HighScoreTable& table) {
  return ShowHighScores(machine, TableGame{TablePlace{file, {}, {}}, std::nullopt, score, textColour}, table);
}

}  // namespace poprange
