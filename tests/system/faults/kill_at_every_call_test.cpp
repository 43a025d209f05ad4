// A game killed at any call that changes a file, the table's save among
// them: the next start finishes or forgets the save, and the table and
// every kept recording agree and read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "replay/recording_file.hpp"
#include "scores/score_file.hpp"
#include "script/script.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = testing::GoldenDir();

// Rows 1000 down to 300, then 100 and 50: the game "place" (210) takes the
// ninth, "busy" (15340) the first.
const char kTable[] =
    "R1\r\n 1000 \r\nR2\r\n 900 \r\nR3\r\n 800 \r\nR4\r\n 700 \r\nR5\r\n 600 \r\n"
    "R6\r\n 500 \r\nR7\r\n 400 \r\nR8\r\n 300 \r\nR9\r\n 100 \r\nR10\r\n 50 \r\n";

testing::ChildEnd Play(const fs::path& dir, const std::string& script, long killAt) {
  testing::EnvChanges env{{"XDG_DATA_HOME", (dir / "user").string()}};
  if (killAt >= 0) {
    env["LD_PRELOAD"] = POPRANGE_KILL_SHIM;
    env["POPRANGE_KILL_AT"] = std::to_string(killAt);
  }
  return testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", script, "--data", dir.string(), "GOLD"},
                           {.env = env, .dir = dir.string()});
}

// What is wrong with the table and its kept recordings, or empty: each
// recording decodes, and the game in it scored its row's score.
std::string Disagreement(const fs::path& dir) {
  const TableLoad load = LoadScoreFile(dir / "high" / "GOLD.dat");
  if (load.kind != TableLoad::Kind::Table) return "the table: " + load.message;
  const fs::path kept = dir / "high" / "recordings" / "GOLD";
  for (int place = 1; place <= 10; ++place) {
    const fs::path file = kept / (std::to_string(place) + ".rec");
    if (!fs::exists(file)) continue;
    const RecordingText text = ReadRecording(file);
    const ScriptParse parse = ParseScript(text.script);
    if (!text.error.empty() || parse.error || parse.script.checks.empty()) return file.string() + " does not read";
    const int16_t score = parse.script.checks.back().score;
    if (score != load.table.highScores[static_cast<std::size_t>(place - 1)])
      return file.string() + " scored " + std::to_string(score) + ", its row says " +
             std::to_string(load.table.highScores[static_cast<std::size_t>(place - 1)]);
  }
  for (const fs::path& folder : {dir / "high", kept})
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "GOLD.dat" && name != "GOLD.dat.lock" && name != "recordings" && entry.path().extension() != ".rec")
        return "left behind: " + entry.path().string();
    }
  return {};
}

TEST(KillAtEveryCall, TheTableAndItsRecordingsAlwaysAgree) {
  const fs::path dir = testing::ScratchDir("kill_at_every_call");
  const std::string busy = (kGolden / "busy.txt").string(), place = (kGolden / "place.txt").string();
  auto fresh = [&] {
    fs::remove_all(dir / "high");
    fs::create_directories(dir / "high");
    std::ofstream(dir / "high" / "GOLD.dat", std::ios::binary) << kTable;
    // A game kept at the ninth row, to move down when the new best comes.
    return Play(dir, place, -1).exitStatus == 0 && fs::exists(dir / "high" / "recordings" / "GOLD" / "9.rec");
  };
  testing::WriteTestSheet(dir, "GOLD");
  ASSERT_TRUE(fresh());
  const testing::ChildEnd counted = Play(dir, busy, 0);
  ASSERT_EQ(counted.exitStatus, 0) << counted.err;
  const std::size_t at = counted.err.find("changing calls: ");
  ASSERT_NE(at, std::string::npos) << "the shim is not loaded: " << counted.err;
  const long calls = std::stol(counted.err.substr(at + 16));
  ASSERT_GT(calls, 10);

  int finished = 0, forgotten = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(calls));
    ASSERT_TRUE(fresh());
    const testing::ChildEnd killed = Play(dir, busy, n);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    // The next start tidies up: a game ended at once by Escape.
    std::ofstream(dir / "escape.txt") << "at 0 key esc\n";
    ASSERT_EQ(Play(dir, (dir / "escape.txt").string(), -1).exitStatus, 0);
    EXPECT_EQ(Disagreement(dir), "");
    const TableLoad load = LoadScoreFile(dir / "high" / "GOLD.dat");
    const bool saved = load.table.highScores[0] == 15340;
    (saved ? finished : forgotten) += 1;
    if (saved) {
      EXPECT_TRUE(fs::exists(dir / "high" / "recordings" / "GOLD" / "1.rec"));
      EXPECT_TRUE(fs::exists(dir / "high" / "recordings" / "GOLD" / "10.rec")) << "the ninth moved down";
    } else {
      EXPECT_EQ(load.table.highScores[8], 210) << "the table as it was";
    }
  }
  std::printf("[ info ] %ld calls: %d kills left the new table, %d the old\n", calls, finished, forgotten);
}

}  // namespace
}  // namespace poprange
