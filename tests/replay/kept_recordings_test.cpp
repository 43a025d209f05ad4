#include "replay/kept_recordings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "test_support.hpp"

namespace poprange {
namespace {

using Folder = std::map<std::string, std::string>;  // every file in it, name to bytes

// "old1" at 1.rec and so on, for the places given.
void FillPlaces(const std::filesystem::path& folder, const std::vector<int>& places) {
  std::filesystem::create_directories(folder);
  for (int place : places) std::ofstream(KeptRecordingPath(folder, place), std::ios::binary) << "old" << place;
}

Folder Contents(const std::filesystem::path& folder) {
  Folder files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = entry.is_directory() ? "(a folder)" : testing::ReadText(entry.path());
  return files;
}

// A folder as a list of ten places: what each holds, "" for nothing.
Folder Places(const std::vector<std::string>& held) {
  Folder files;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (!held[i].empty()) files[std::to_string(i + 1) + ".rec"] = held[i];
  return files;
}

const std::vector<int> kAllTen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST(KeptRecordings, TheRecordingsFollowTheirRows) {
  struct Case {
    const char* what;
    std::vector<int> before;
    int place;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a new best moves 1 to 2 and drops the tenth",
       kAllTen,
       1,
       {"new", "old1", "old2", "old3", "old4", "old5", "old6", "old7", "old8", "old9"}},
      {"a new tenth replaces the tenth",
       kAllTen,
       10,
       {"old1", "old2", "old3", "old4", "old5", "old6", "old7", "old8", "old9", "new"}},
      {"a place in the middle",
       kAllTen,
       4,
       {"old1", "old2", "old3", "new", "old4", "old5", "old6", "old7", "old8", "old9"}},
      {"rows without a recording move too", {1, 2, 5, 10}, 2, {"old1", "new", "old2", "", "", "old5"}},
      {"an empty folder", {}, 3, {"", "", "new"}},
  };
  for (const Case& c : cases) {
    const auto folder = testing::ScratchDir("kept_recordings") / "high" / "RANGE";
    if (!c.before.empty()) FillPlaces(folder, c.before);
    EXPECT_EQ(KeepRecording(folder, c.place, "new"), "") << c.what;
    EXPECT_EQ(Contents(folder), Places(c.after)) << c.what << ": and nothing else is left in the folder";
  }
}

TEST(KeptRecordings, AFailingMoveAtAnyStepLeavesTheFolderAsItWas) {
  const auto folder = testing::ScratchDir("kept_recordings_undo") / "RANGE";
  FillPlaces(folder, {1, 2, 3, 4, 6, 7, 8, 9, 10});
  const Folder before = Contents(folder);
  // Fails the move numbered failAt (from 0) once; the undoing moves go through.
  for (int failAt = 0;; ++failAt) {
    int count = 0;
    const MoveFile move = [&](const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
      if (count++ == failAt) {
        ec = std::make_error_code(std::errc::permission_denied);
        return;
      }
      std::filesystem::rename(from, to, ec);
    };
    const std::string problem = KeepRecording(folder, 2, "new", move);
    if (count <= failAt) {  // every move went through: there is no step left to fail
      EXPECT_EQ(problem, "");
      EXPECT_EQ(failAt, 9) << "the tenth aside, 9 to 4 down (5 is empty), the new one in";
      break;
    }
    EXPECT_NE(problem.find(folder.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("the kept recordings are as they were"), std::string::npos) << problem;
    EXPECT_EQ(Contents(folder), before) << "move " << failAt << " failed: " << problem;
  }
}

TEST(KeptRecordings, ANewRecordingThatCannotBeWrittenGivesAMessageAndKeepsTheOld) {
  const auto dir = testing::ScratchDir("kept_recordings_unwritable");
  // The theme's folder cannot be made where a file of that name is.
  std::ofstream(dir / "RANGE") << "a file";
  const std::string blocked = KeepRecording(dir / "RANGE", 1, "new");
  EXPECT_EQ(blocked.rfind("cannot keep the game's recording in " + (dir / "RANGE").string() + ": ", 0), 0u) << blocked;
  EXPECT_EQ(testing::ReadText(dir / "RANGE"), "a file");
  EXPECT_NE(KeepRecording(dir / "NIGHT", 0, "new"), "") << "there is no place 0";

  // The new file's temporary cannot be made: a folder is in its way.
  const auto folder = dir / "NIGHT";
  FillPlaces(folder, kAllTen);
  std::filesystem::create_directory(folder / "new.rec.tmp");
  const Folder before = Contents(folder);
  const std::string problem = KeepRecording(folder, 1, "new");
  EXPECT_NE(problem.find("new.rec.tmp"), std::string::npos) << problem;
  EXPECT_EQ(Contents(folder), before);
}

TEST(KeptRecordings, AReadOnlyFolderGivesAMessageAndKeepsTheOld) {
  const auto folder = testing::ScratchDir("kept_recordings_read_only") / "RANGE";
  FillPlaces(folder, kAllTen);
  const Folder before = Contents(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool readOnly = !std::ofstream(folder / "probe");
  const std::string problem = KeepRecording(folder, 1, "new");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::filesystem::remove(folder / "probe");
  if (!readOnly) GTEST_SKIP() << "these rights write into a read-only folder (root?)";
  EXPECT_NE(problem.find(folder.string()), std::string::npos) << problem;
  EXPECT_EQ(Contents(folder), before);
}

TEST(KeptRecordings, PlaceTakenGoesBelowEqualScores) {
  const std::array<int16_t, 10> table = {100, 90, 90, 70, 60, 50, 40, 30, 20, 10};
  const std::pair<int16_t, int> cases[] = {{101, 1}, {100, 2}, {95, 2}, {90, 4}, {71, 4}, {11, 10}, {10, 0}, {-5, 0}};
  for (const auto& [score, place] : cases) EXPECT_EQ(PlaceTaken(table, score), place) << score;
  EXPECT_EQ(KeptRecordingPath(KeptRecordingsFolder("high", "RANGE"), 3), std::filesystem::path("high/RANGE/3.rec"));
}

}  // namespace
}  // namespace poprange
