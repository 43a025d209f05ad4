#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "files/file_set.hpp"
#include "scores/high_scores.hpp"
#include "scores/table_place.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using Folder = std::map<std::string, std::string>;  // every file in it, name to bytes

// "old1" at 1.rec and so on, for the places given.
void FillPlaces(const std::filesystem::path& folder, const std::vector<int>& places) {
  std::filesystem::create_directories(folder);
  for (int place : places) std::ofstream(folder / (std::to_string(place) + ".rec"), std::ios::binary) << "old" << place;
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

// The moves of one new recording at place, made as one set.
std::string Keep(const std::filesystem::path& folder, int place, std::string_view bytes) {
  std::filesystem::create_directories(folder);
  FileSet set(folder / "journal", {folder, folder});
  std::string problem = StageKeptRecordings(set, 1, folder, place, bytes);
  return problem.empty() ? set.Commit() : problem;
}

TEST(KeptRecordingsSave, TheRecordingsFollowTheirRows) {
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
    const auto folder = testing::ScratchDir("kept_recordings") / "RANGE";
    FillPlaces(folder, c.before);
    EXPECT_EQ(Keep(folder, c.place, "new"), "") << c.what;
    EXPECT_EQ(Contents(folder), Places(c.after)) << c.what << ": and nothing else is left in the folder";
  }
}

TEST(KeptRecordingsSave, ASetThatCannotBeWrittenLeavesTheFolderAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is made with a POSIX file size limit in a forked copy";
#else
  const auto folder = testing::ScratchDir("kept_recordings_unwritable") / "RANGE";
  FillPlaces(folder, kAllTen);
  const Folder before = Contents(folder);
  // The disk fills after a few of the copies.
  const testing::ChildEnd end =
      testing::RunForked([&] { return Keep(folder, 2, std::string(3000, 'n')); }, [] { testing::LimitFileSize(1000); });
  EXPECT_NE(end.out.find("(the file would be bigger"), std::string::npos) << end.out;
  EXPECT_EQ(Contents(folder), before);
#endif
}

TEST(KeptRecordingsSave, AJournalLeftByAKillIsFinishedAndNothingElse) {
  const auto dir = testing::ScratchDir("kept_recordings_journal");
  const auto folder = dir / "RANGE", outside = dir / "outside";
  FillPlaces(folder, {1, 2});
  FillPlaces(outside, {1});
  std::ofstream(folder / "2.rec.abc123.tmp") << "moved";
  std::ofstream(folder / "3.rec.zzz999.tmp") << "never committed";
  std::ofstream(folder / "journal", std::ios::binary) << "poprange file set 1\n"
                                                      << "put 0 2.rec.abc123.tmp 2.rec\n"
                                                      << "remove 0 1.rec\n"
                                                      << "remove 0 ../outside/1.rec\n"
                                                      << "put 0 ../outside/1.rec 4.rec\n";
  FinishFileSet(folder / "journal", {folder}, {"3.rec"});
  EXPECT_EQ(Contents(folder), Places({"", "moved"})) << "the journal made, its leftovers gone";
  EXPECT_EQ(Contents(outside), Places({"old1"})) << "a journal reaches no other folder";
}

}  // namespace
}  // namespace poprange
