#include "scores/high_scores.hpp"

#include <system_error>
#include <utility>

#include "platform/line_input.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace {

constexpr std::size_t kNameLength = 25;  // what fits between column 16 and the edge

// Breaks a message at blanks so that no word is cut at the row's end.
void WriteWrapped(Machine& machine, std::string_view text) {
  const std::size_t width = static_cast<std::size_t>(machine.text.Columns());
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    machine.WriteLine(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  machine.WriteLine(text);
}

void SortTable(HighScoreTable& table) {
  // Ten passes of neighbour swaps: equal scores keep their order, so a new
  // score ends up below an older equal one.
  for (int pass = 0; pass < 10; ++pass) {
    for (std::size_t i = 1; i < table.highScores.size(); ++i) {
      if (table.highScores[i] > table.highScores[i - 1]) {
        std::swap(table.highScores[i], table.highScores[i - 1]);
        std::swap(table.highNames[i], table.highNames[i - 1]);
      }
    }
  }
}

}  // namespace

ScoresOutcome ShowHighScores(Machine& machine, const std::filesystem::path& file, int16_t score, int textColour,
                             HighScoreTable& table) {
  machine.text.SetTextColour(textColour);

  // A missing folder is made; if that fails, the save below says so.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);

  TableLoad load = LoadScoreFile(file);
  switch (load.kind) {
    case TableLoad::Kind::Broken:
      machine.ClearScreen();
      WriteWrapped(machine, load.message);
      machine.port.Beep();
      return {1, load.message, machine.WaitForKey()};
    case TableLoad::Kind::Missing:
      table = DefaultScoreTable();
      // The file exists from here on even if the program ends during the name
      // entry; a failure shows up again at the save.
      SaveScoreFile(file, table);
      break;
    case TableLoad::Kind::Table:
      table = std::move(load.table);
      break;
  }

  machine.ClearScreen();
  if (table.highScores[9] < score) {
    table.highScores[9] = score;
    machine.WriteLine("You got a place in the highscore table.");
    if (const Flow f = InputItem(machine, "You name?...", kNameLength, table.highNames[9]); f != Flow::Go)
      return {0, {}, f};
  }
  SortTable(table);

  machine.WriteLine("");
  machine.WriteLine("HIGHSCORE TABLE");
  machine.WriteLine("");
  for (int k = 0; k < 10; ++k) {
    const auto i = static_cast<std::size_t>(k);
    machine.text.PlaceCursor(k + 7, 3);
    machine.WriteInteger(table.highScores[i]);
    machine.text.PlaceCursor(k + 7, 16);
    machine.WriteLine(table.highNames[i]);
  }

  ScoresOutcome outcome;
  const std::string problem = SaveScoreFile(file, table);
  if (!problem.empty()) {
    machine.WriteLine("");
    WriteWrapped(machine, problem);
    outcome = {1, problem};
  }
  machine.port.Beep();
  outcome.flow = machine.WaitForKey();
  return outcome;
}

}  // namespace poprange
