#include "scores/high_scores.hpp"

#include <system_error>
#include <utility>

#include "platform/line_input.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace {

constexpr std::size_t kNameLength = 25;  // what fits between column 16 and the edge

// Breaks a message at blanks so that no word is cut at the row's end.
void WriteWrapped(Platform& platform, std::string_view text) {
  const std::size_t width = static_cast<std::size_t>(platform.Columns());
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    platform.WriteLine(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  platform.WriteLine(text);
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

ScoresOutcome ShowHighScores(Context& ctx) {
  Platform& platform = ctx.platform;
  HighScoreTable& table = ctx.highScoreTable;
  platform.SetTextColour(ctx.state.textColour);

  // A missing folder is made; if that fails, the save below says so.
  std::error_code ec;
  std::filesystem::create_directories(ctx.scoresDir, ec);
  const std::filesystem::path file = ctx.scoresDir / (ctx.themeName + ".dat");

  TableLoad load = LoadScoreFile(file);
  switch (load.kind) {
    case TableLoad::Kind::Broken:
      platform.ClearScreen();
      WriteWrapped(platform, load.message);
      platform.Beep();
      platform.WaitForKey();
      return {1, load.message};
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

  platform.ClearScreen();
  if (table.highScores[9] < ctx.state.score) {
    table.highScores[9] = ctx.state.score;
    platform.WriteLine("You got a place in the highscore table.");
    table.highNames[9] = InputItem(platform, "You name?...", kNameLength);
  }
  SortTable(table);

  platform.WriteLine("");
  platform.WriteLine("HIGHSCORE TABLE");
  platform.WriteLine("");
  for (int k = 0; k < 10; ++k) {
    const auto i = static_cast<std::size_t>(k);
    platform.PlaceCursor(k + 7, 3);
    platform.WriteInteger(table.highScores[i]);
    platform.PlaceCursor(k + 7, 16);
    platform.WriteLine(table.highNames[i]);
  }

  ScoresOutcome outcome;
  const std::string problem = SaveScoreFile(file, table);
  if (!problem.empty()) {
    platform.WriteLine("");
    WriteWrapped(platform, problem);
    outcome = {1, problem};
  }
  platform.Beep();
  platform.WaitForKey();
  return outcome;
}

}  // namespace poprange
