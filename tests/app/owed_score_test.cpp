// A score a page owed when the browser went before its save, put into its
// table at the next start: once, whoever gets there first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_record.hpp"
#include "replay/recording_file.hpp"
#include "scores/score_file.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

// A game's recording: its header and clock readings, then as many of the
// name's keys as were typed when it was taken.
std::string Recording(const std::string& played, const std::string& keys) {
  std::string script = "# poprange recording\n# played " + played + "\nclock 36000.5\n";
  for (int frame = 0; frame < 200; ++frame) script += "step 1\nclock " + std::to_string(36000.5 + frame / 30.0) + "\n";
  for (char key : keys) script += std::string("then type ") + key + "\n";
  return CompressRecording(script);
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OwedScore, ASettledScoreIsInTheTableOnceWithItsRecording) {
  const std::string game = Recording("2027-01-04T06:00:00", "AB");
  const struct {
    const char* name;
    std::vector<std::string> before;  // games settled or saved before, at 0 by AB
    int rowsOfAB;
  } cases[] = {
      {"a table without it", {}, 1},
      {"settled already by another start", {game}, 1},
      {"saved by the page itself, with more of the name's keys", {Recording("2027-01-04T06:00:00", "AB\n")}, 1},
      {"another game of the same name and score", {Recording("2027-01-04T06:01:00", "AB")}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing::ScratchDir(std::string("owed_score/") + c.name);
    HighScoreTable beaten;
    for (std::size_t k = 0; k < kTableRows; ++k) {
      beaten.highNames[k] = "OLD" + std::to_string(k);
      beaten.highScores[k] = static_cast<int16_t>(-100 * static_cast<int>(k + 1));
    }
    fs::create_directories(dir / "high");
    ASSERT_EQ(SaveScoreFile(dir / "high" / "T.dat", beaten), "");
    for (const std::string& before : c.before) EXPECT_EQ(SettleOwedScore(dir, {}, "T", 0, "AB", before), "");
    EXPECT_EQ(SettleOwedScore(dir, {}, "T", 0, "AB", game), "");

    const TableLoad load = LoadScoreFile(dir / "high" / "T.dat");
    ASSERT_EQ(load.kind, TableLoad::Kind::Table);
    int rows = 0;
    for (std::size_t k = 0; k < kTableRows; ++k) rows += load.table.highNames[k] == "AB" ? 1 : 0;
    EXPECT_EQ(rows, c.rowsOfAB);
    EXPECT_EQ(load.table.highNames[static_cast<std::size_t>(rows)], "OLD0");
    // The owed game's recording at its row, below the equal score kept before it.
    const std::string atItsRow = Bytes(dir / "high" / "recordings" / "T" / (std::to_string(rows) + ".rec"));
    EXPECT_EQ(atItsRow, c.rowsOfAB == 2 || c.before.empty() ? game : c.before.front());
  }
}

}  // namespace
}  // namespace poprange
