// A game that earns a place keeps its recording beside the table, and the
// kept recordings follow the table's rows as later games push them down.
#include <gtest/gtest.h>

#include <fstream>

#include "replay/recording_file.hpp"
#include "startup/test_sheet.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using replaytest::PlayScript;
using testing::ReadText;

const fs::path kGolden = testing::GoldenDir();

// Rows 1000, 900, ... 100, and a recording of its own kept for each, the
// old way, in high/GOLD/.
void WriteTableWithRecordings(const fs::path& dataDir) {
  fs::create_directories(dataDir / "high" / "GOLD");
  std::ofstream table(dataDir / "high" / "GOLD.dat", std::ios::binary);
  for (int i = 0; i < 10; ++i) {
    table << "ROW" << i + 1 << "\r\n " << 1000 - 100 * i << " \r\n";
    std::ofstream(dataDir / "high" / "GOLD" / (std::to_string(i + 1) + ".rec"), std::ios::binary) << "old " << i + 1;
  }
}

// What each place holds now: "old N" for one kept before, else the final
// score of the recording there, or "" for none.
std::vector<std::string> KeptPlaces(const fs::path& dataDir) {
  std::vector<std::string> places;
  for (int place = 1; place <= 10; ++place) {
    const std::string bytes = ReadText(dataDir / "high" / "recordings" / "GOLD" / (std::to_string(place) + ".rec"));
    if (bytes.rfind("old ", 0) == 0 || bytes.empty()) {
      places.push_back(bytes);
      continue;
    }
    const RecordingText text = DecodeRecording(bytes, "kept");
    const ScriptParse parse = ParseScript(text.script);
    places.push_back(!text.error.empty() || parse.error || parse.script.checks.empty()
                         ? "unreadable"
                         : "score " + std::to_string(parse.script.checks.back().score));
  }
  return places;
}

TEST(KeptGame, RecordingsFollowTheirRowsAsTheTableChanges) {
  const fs::path dir = testing::ScratchDir("kept_game");
  testing::WriteTestSheet(dir, "GOLD");
  WriteTableWithRecordings(dir);
  const struct {
    const char* game;
    std::vector<std::string> places;
    const char* why;
  } steps[] = {
      {"busy",
       {"score 15340", "old 1", "old 2", "old 3", "old 4", "old 5", "old 6", "old 7", "old 8", "old 9"},
       "a new best: 1 moves to 2 and the tenth is dropped"},
      {"place",
       {"score 15340", "old 1", "old 2", "old 3", "old 4", "old 5", "old 6", "old 7", "old 8", "score 210"},
       "210 beats only the tenth, 200: it takes the tenth place"},
      {"missed",
       {"score 15340", "old 1", "old 2", "old 3", "old 4", "old 5", "old 6", "old 7", "old 8", "score 210"},
       "no place: nothing moves"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.game);
    const replaytest::GameRun run = PlayScript(dir, "GOLD", ReadText(kGolden / (std::string(step.game) + ".txt")));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(KeptPlaces(dir), step.places) << step.why;
    EXPECT_FALSE(fs::exists(dir / "high" / "GOLD")) << "the old way's folder is moved on first use";
    for (const auto& entry : fs::directory_iterator(dir / "high" / "recordings" / "GOLD"))
      EXPECT_EQ(entry.path().extension(), ".rec") << entry.path() << ": nothing but the kept games";
    for (const auto& entry : fs::directory_iterator(dir / "high"))
      EXPECT_TRUE(entry.path().filename() == "GOLD.dat" || entry.path().filename() == "GOLD.dat.lock" ||
                  entry.path().filename() == "recordings")
          << entry.path();
  }
  // The kept game is the one played: replayed elsewhere, it scores the same.
  const fs::path elsewhere = testing::ScratchDir("kept_game_elsewhere");
  testing::WriteTestSheet(elsewhere, "GOLD");
  const replaytest::GameRun best =
      PlayScript(elsewhere, "GOLD", ReadText(dir / "high" / "recordings" / "GOLD" / "1.rec"));
  ASSERT_TRUE(best.ctx);
  EXPECT_EQ(best.ctx->state.score, 15340);
}

}  // namespace
}  // namespace poprange
