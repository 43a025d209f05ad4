// One table shared by the games of one machine, on every system the game is
// built for: games that end together keep every score with its recording at
// its row, a save a kill cut short is finished at the next start and
// recordings kept the old way move, and a lock held too long is given up
// with the score kept beside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/file_lock.hpp"
#include "replay/recording_file.hpp"
#include "scores/score_file.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::WriteBytes;

// Ten rows the games' 0 beats: -100 down to -1000.
HighScoreTable Beaten() {
  HighScoreTable t;
  for (std::size_t k = 0; k < kTableRows; ++k) {
    t.highNames[k] = "OLD" + std::to_string(k);
    t.highScores[k] = static_cast<int16_t>(-100 * static_cast<int>(k + 1));
  }
  return t;
}

// A data folder with the test sheet for the themes asked for.
struct SharedFolder {
  SharedFolder(const std::string& name, const std::vector<std::string>& themes)
      : dir(testing::ScratchDir("shared_table/" + name)) {
    for (const std::string& theme : themes) testing::WriteTestSheet(dir, theme);
  }
  // A whole game of 0 points, the name typed, on theme.
  testing::ChildEnd Play(const std::string& theme, const std::string& name, const std::string& keys = {}) const {
    const fs::path script = dir / ("play-" + theme + "-" + name + ".txt");
    WriteBytes(script,
               keys.empty() ? "clock 36000.5\nstep 1\nthen type " + name + "\nthen key enter\nthen key space\n" : keys);
    return testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", script.string(), "--data", dir.string(), theme},
                             {.env = {{"XDG_DATA_HOME", (dir / "no-user").string()}}, .dir = dir.string()});
  }
  fs::path High() const { return dir / "high"; }
  fs::path dir;
};

TEST(SharedTable, TwelveGamesEndingTogetherKeepEveryScoreThatHasAPlace) {
  const SharedFolder folder("twelve", {"T"});
  WriteBytes(folder.High() / "T.dat", FormatScoreTable(Beaten()));
  std::vector<std::string> names;
  names.reserve(12);
  for (int i = 0; i < 12; ++i) names.push_back("G" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  std::vector<testing::ChildEnd> ends(names.size());
  std::vector<std::thread> games;
  games.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) games.emplace_back([&, i] { ends[i] = folder.Play("T", names[i]); });
  for (std::thread& game : games) game.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ends[i].exitStatus, 0) << names[i] << ": " << ends[i].err;
    EXPECT_EQ(ends[i].err, "") << names[i];
  }
  // Ten take the ten places; the last two to save find a table of zeros.
  const TableLoad load = LoadScoreFile(folder.High() / "T.dat");
  ASSERT_EQ(load.kind, TableLoad::Kind::Table) << load.message;
  const std::set<std::string> kept(load.table.highNames.begin(), load.table.highNames.end());
  EXPECT_EQ(kept.size(), kTableRows) << "no score lost, none twice";
  const fs::path recordings = folder.High() / "recordings" / "T";
  for (std::size_t row = 0; row < kTableRows; ++row) {
    const std::string& name = load.table.highNames[row];
    EXPECT_EQ(name.rfind('G', 0), 0u) << name;
    EXPECT_EQ(load.table.highScores[row], 0);
    const RecordingText recording = ReadRecording(recordings / (std::to_string(row + 1) + ".rec"));
    ASSERT_EQ(recording.error, "") << "row " << row + 1;
    EXPECT_NE(recording.script.find("then key " + name.substr(1, 1) + "\nthen key " + name.substr(2, 1) +
                                    "\nthen key enter\n"),
              std::string::npos)
        << "row " << row + 1 << " holds " << name << ", its recording another game";
  }
  for (const auto& entry : fs::directory_iterator(folder.High()))
    EXPECT_TRUE(entry.path().filename() == "T.dat" || entry.path().filename() == "T.dat.lock" ||
                entry.path().filename() == "recordings")
        << "left behind: " << entry.path();
}

TEST(SharedTable, ASaveCutShortIsFinishedAndOldRecordingsMoveAtTheNextStart) {
  const SharedFolder folder("tidied", {"T", "U"});
  const fs::path high = folder.High(), kept = high / "recordings" / "T";
  // T: a save killed after its journal was in, before its renames.
  WriteBytes(high / "T.dat", FormatScoreTable(Beaten()));
  HighScoreTable saved = Beaten();
  saved.highNames[0] = "SAVED";
  WriteBytes(high / "T.dat.abc123.tmp", FormatScoreTable(saved));
  WriteBytes(kept / "1.rec", "the old first");
  WriteBytes(kept / "2.rec.abc123.tmp", "the old first, one down");
  WriteBytes(high / "T.dat.saving",
             "poprange file set 1\nput 0 T.dat.abc123.tmp T.dat\nput 1 2.rec.abc123.tmp 2.rec\nremove 1 10.rec\n");
  // U: recordings kept the old way, in high/U/.
  WriteBytes(high / "U.dat", FormatScoreTable(Beaten()));
  WriteBytes(high / "U" / "1.rec", "U's best");
  const std::string escape = "clock 36000.5\nstep 1\nat 1 key esc\n";
  for (const char* theme : {"T", "U"}) {
    const testing::ChildEnd end = folder.Play(theme, "", escape);
    EXPECT_EQ(end.exitStatus, 0) << theme << ": " << end.err;
    EXPECT_EQ(end.err, "") << theme;
  }
  EXPECT_FALSE(fs::exists(high / "T.dat.saving")) << "the journal is finished";
  EXPECT_EQ(LoadScoreFile(high / "T.dat").table.highNames[0], "SAVED");
  EXPECT_EQ(testing::ReadText(kept / "2.rec"), "the old first, one down");
  EXPECT_FALSE(fs::exists(high / "T.dat.abc123.tmp"));
  EXPECT_FALSE(fs::exists(kept / "2.rec.abc123.tmp"));
  EXPECT_EQ(testing::ReadText(high / "recordings" / "U" / "1.rec"), "U's best") << "moved to its own folder";
  EXPECT_FALSE(fs::exists(high / "U"));
}

TEST(SharedTable, ALockHeldTooLongIsGivenUpAndTheScoreKeptBesideTheTable) {
  const SharedFolder folder("held", {"T"});
  WriteBytes(folder.High() / "T.dat", FormatScoreTable(Beaten()));
  const FileLock held(folder.High() / "T.dat");  // another game, stuck in its save
  ASSERT_TRUE(held.Locked()) << held.Why();
  const auto before = std::chrono::steady_clock::now();
  const testing::ChildEnd end = folder.Play("T", "ME");
  EXPECT_GE(std::chrono::steady_clock::now() - before, kLockPatience);
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  EXPECT_NE(end.err.find("its lock T.dat.lock has been held by another game for more than 10 seconds"),
            std::string::npos)
      << end.err;
  EXPECT_EQ(LoadScoreFile(folder.High() / "T.dat").table.highNames[0], "OLD0") << "the table as it was";
  const TableLoad aside = LoadScoreFile(folder.High() / "T-saved.dat");
  ASSERT_EQ(aside.kind, TableLoad::Kind::Table) << end.err;
  EXPECT_EQ(aside.table.highNames[0], "ME");
}

}  // namespace
}  // namespace poprange
