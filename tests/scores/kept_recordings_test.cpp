/*
 * Checks that recordings named 1.rec to 10.rec stay beside the score rows they belong to when a
 * save moves those rows, and that a journal left by an interrupted save is either carried out
 * whole or refused whole. A test lays files in a scratch folder, runs Keep, ShowHighScores or
 * TidyTable on it, and compares what is left. Contents reads the folder into a map and Places
 * builds the expected one, so a stray file fails a comparison just as a wrong recording does.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "files/file_set.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using Folder = std::map<std::string, std::string>;  // every file in it, name to bytes

// "old1" at 1.rec and so on, for the places given.
void FillPlaces(const std::filesystem::path& folder, const std::vector<int>& places) {
  std::filesystem::create_directories(folder);
  // Each stream is a temporary closed at the end of its statement, so the bytes are written before
  // anything reads the folder. Place 4 gives 4.rec holding "old4".
  for (int place : places) std::ofstream(folder / (std::to_string(place) + ".rec"), std::ios::binary) << "old" << place;
}

// A missing folder reads as an empty one. Subfolders are not entered but still get an entry, so
// one left behind shows up in a comparison.
Folder Contents(const std::filesystem::path& folder) {
  Folder files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = entry.is_directory() ? "(a folder)" : testing::ReadText(entry.path());
  return files;
}

// A folder as a list of ten places: what each holds, "" for nothing.
Folder Places(const std::vector<std::string>& held) {
  // Index 0 is place 1, and a short list leaves the later places empty: {"", "", "new"} expects
  // 3.rec and nothing else.
  Folder files;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (!held[i].empty()) files[std::to_string(i + 1) + ".rec"] = held[i];
  return files;
}

// With all places taken, a new recording has to push one out.
const std::vector<int> kAllTen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The moves of one new recording at place, made as one set.
std::string Keep(const std::filesystem::path& folder, int place, std::string_view bytes) {
  std::filesystem::create_directories(folder);
  // The journal lies inside the folder under test, so comparing the folder afterwards also shows
  // that the journal is gone. The folder is listed twice to give it the numbers 0 and 1; the
  // recordings are staged under 1.
  FileSet set(folder / "journal", {folder, folder});
  std::string problem = StageKeptRecordings(set, 1, folder, place, bytes);
  // An empty string means success. A staging problem is returned as it is, and Commit is then not
  // called.
  return problem.empty() ? set.Commit() : problem;
}

TEST(KeptRecordingsSave, TheRecordingsFollowTheirRows) {
  struct Case {
    const char* what;
    std::vector<int> before;
    int place;
    std::vector<std::string> after;
  };
  // A recording at or after the new place moves down by one, and one moved past ten is dropped.
  // Gaps move as well: with 1, 2, 5 and 10 filled and a new recording at 2, 1 stays, 2 goes to 3,
  // 5 goes to 6 and 10 falls out.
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

TEST(KeptRecordingsSave, ATableSortedOnItsSaveMovesEachRecordingWithItsRow) {
  // A table made out of order by hand: rows 1 to 10 hold 10, 90, 20, 80, ...
  const std::array<int16_t, kTableRows> scores = {10, 90, 20, 80, 30, 70, 40, 60, 50, 5};
  struct Case {
    const char* what;
    int16_t score;
    std::vector<std::string> after;  // by place: the old place's recording, or "new"
  };
  // Sorted from the highest, the rows are 2 (90), 4 (80), 6 (70), 8 (60), 9 (50), 7 (40), 5 (30),
  // 3 (20), 1 (10) and 10 (5). A score of 0 is below them all. A score of 55 lands fifth, between
  // 60 and 50, and pushes out old row 10.
  const Case cases[] = {
      {"no place earned: the rows are only sorted",
       0,
       {"old2", "old4", "old6", "old8", "old9", "old7", "old5", "old3", "old1", "old10"}},
      {"a place earned", 55, {"old2", "old4", "old6", "old8", "new", "old9", "old7", "old5", "old3", "old1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dir = testing::ScratchDir("kept_recordings_sorted");
    HighScoreTable table;
    for (std::size_t i = 0; i < kTableRows; ++i) {
      // Each name equals the bytes of the recording at the same place, so a row and its recording
      // can be matched after the sort.
      table.highNames[i] = "old" + std::to_string(i + 1);
      table.highScores[i] = scores[i];
    }
    const std::filesystem::path file = dir / "high" / "RANGE.dat";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(SaveScoreFile(file, table), "");
    const std::filesystem::path kept = RecordingsFolder(file.parent_path(), "RANGE");
    FillPlaces(kept, kAllTen);
    HeadlessPlatform port;
    Machine machine{port};
    // The name typed is the same text as the new recording, which keeps the new row comparable
    // with its recording too.
    port.AddThenText("new\r");
    port.AddThenKeys({' '});
    HighScoreTable shown;
    const TablePlace place{file, {}, {}, kept, {}};
    const TableGame game{
        .place = place, .atStart = std::nullopt, .score = c.score, .textColour = 15, .replay = false, .recording = [] {
          return std::string("new");
        }};
    const ScoresOutcome out = RunToEnd(machine, ShowHighScores(machine, game, shown));
    ASSERT_EQ(out.status, 0) << out.message;
    EXPECT_EQ(Contents(kept), Places(c.after));
    // Only what follows the third character is compared: "old7" gives "7" and "new" gives nothing.
    // The "old" put back on both sides makes a failure readable.
    for (std::size_t i = 0; i < kTableRows; ++i)
      EXPECT_EQ("old" + Contents(kept)[std::to_string(i + 1) + ".rec"].substr(3), "old" + shown.highNames[i].substr(3))
          << "row " << i + 1 << " and its recording";
  }
}

TEST(KeptRecordingsSave, ASetThatCannotBeWrittenLeavesTheFolderAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is made with a POSIX file size limit in a forked copy";
#else
  const auto folder = testing::ScratchDir("kept_recordings_unwritable") / "RANGE";
  FillPlaces(folder, kAllTen);
  // Names and bytes are both kept, so the later comparison notices a changed recording as well as
  // a leftover temporary.
  const Folder before = Contents(folder);
  // The disk fills after a few of the copies.
  const testing::ChildEnd end =
      testing::RunForked([&] { return Keep(folder, 2, std::string(3000, 'n')); }, [] { testing::LimitFileSize(1000); });
  // The old recordings are 4 or 5 bytes and fit under the limit of 1000; the new one of 3000 does
  // not. Keep ran in the forked copy, so its answer is looked for in that copy's output.
  EXPECT_NE(end.out.find("(the file would be bigger"), std::string::npos) << end.out;
  EXPECT_EQ(Contents(folder), before);
#endif
}

// A table's folder with a journal left in it, as TidyTable finds it.
struct JournalCase {
  const char* what;
  std::string journal;       // after the first line
  bool done;                 // the journal's steps made; else nothing of it
  std::string refusal = {};  // in the answer when refused
};

TEST(KeptRecordingsSave, AJournalIsFinishedOnlyWhenItAsksForWhatASaveDoes) {
  const std::string table = FormatScoreTable(DefaultScoreTable());
  const JournalCase cases[] = {
      {"the save's own", "put 0 T.dat.abc123.tmp T.dat\nput 1 2.rec.abc123.tmp 2.rec\nremove 1 10.rec\n", true},
      {"a removal of the table", "remove 0 T.dat\n", false, "line 2 asks for a removal of T.dat, which no save does"},
      {"a removal of another theme's table", "put 1 2.rec.abc123.tmp 2.rec\nremove 0 U.dat\n", false,
       "line 3 asks for a removal of U.dat"},
      {"a removal out of the folder", "remove 1 ../1.rec\n", false, "a removal of ../1.rec"},
      {"a put over another file", "put 1 notes.txt.abc123.tmp notes.txt\n", false, "a file put at notes.txt"},
      {"a folder the save has not", "remove 2 1.rec\n", false, "a folder that is none of the set's"},
      {"a put from a planted link", "put 0 T.dat.zzz999.tmp T.dat\n", false,
       "T.dat.zzz999.tmp, which is not a plain file"},
      {"another kind of line", "copy 0 T.dat\n", false, "a line that is no step"},
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dir = testing::ScratchDir("kept_recordings_journal");
    const std::filesystem::path high = dir / "high", kept = RecordingsFolder(high, "T");
    FillPlaces(kept, kAllTen);
    std::ofstream(high / "T.dat", std::ios::binary) << table;
    std::ofstream(high / "U.dat", std::ios::binary) << table;
    std::ofstream(high / "T.dat.abc123.tmp", std::ios::binary) << "new table";
    std::ofstream(kept / "2.rec.abc123.tmp", std::ios::binary) << "moved";
    std::ofstream(dir / "1.rec") << "outside";
    std::ofstream(high / "notes.txt.abc123.tmp") << "planted";
    std::error_code noLinks;  // Windows may make none
    std::filesystem::create_symlink(dir / "elsewhere.dat", high / "T.dat.zzz999.tmp", noLinks);
    // Only the case that needs the link is skipped where none can be made.
    if (noLinks && c.refusal.find("zzz999") != std::string::npos) continue;
    std::ofstream(high / "T.dat.saving", std::ios::binary) << "poprange file set 1\n" << c.journal;
    const TablePlace place{high / "T.dat", {}, {}, kept, {}};
    const std::string said = TidyTable(place, "T");
    // The journal goes once its steps are done; a refused one stays on disk.
    EXPECT_EQ(std::filesystem::exists(high / "T.dat.saving"), !c.done) << said;
    EXPECT_EQ(testing::ReadText(high / "U.dat"), table);
    EXPECT_EQ(testing::ReadText(dir / "1.rec"), "outside");
    // The link points at a file that does not exist, so finding it here would mean something was
    // written through the link. The next check shows that the link itself was not moved over the
    // table.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.dat"));
    EXPECT_FALSE(std::filesystem::is_symlink(high / "T.dat"));
    if (c.done) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(testing::ReadText(high / "T.dat"), "new table");
      EXPECT_EQ(Contents(kept), Places({"old1", "moved", "old3", "old4", "old5", "old6", "old7", "old8", "old9", ""}));
      continue;
    }
    // Finding the text at position 0 makes this a test of how the answer begins; the reason for
    // the refusal follows it.
    EXPECT_EQ(
        said.rfind("The file " + (high / "T.dat.saving").string() + " is left as it is, and nothing it lists is done: ",
                   0),
        0u)
        << said;
    EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
    EXPECT_EQ(testing::ReadText(high / "T.dat"), table) << "the table as it was";
    EXPECT_EQ(Contents(kept), Places({"old1", "old2", "old3", "old4", "old5", "old6", "old7", "old8", "old9", "old10"}))
        << "the temporaries of an unfinished save gone, the recordings as they were";
  }
}

TEST(KeptRecordingsSave, AJournalLargerThanASaveWritesIsRefusedUnread) {
  const auto dir = testing::ScratchDir("kept_recordings_big_journal");
  const std::filesystem::path high = dir / "high";
  std::filesystem::create_directories(high);
  std::ofstream(high / "T.dat", std::ios::binary) << FormatScoreTable(DefaultScoreTable());
  {
    // The inner block closes the stream, so the file has its full size before TidyTable looks at
    // it.
    std::ofstream journal(high / "T.dat.saving", std::ios::binary);
    journal << "poprange file set 1\nremove 0 T.dat\n";
#ifdef _WIN32
    // The same answer is expected at this size, so it too must be over the limit.
    const std::streamoff size = 64 * 1024;  // no sparse files to count on
#else
    // The cast comes before the shift because 3 << 30 does not fit in a 32-bit int.
    const std::streamoff size = static_cast<std::streamoff>(3) << 30;  // 3 GB, sparse
#endif
    // One byte written at size - 1 makes the file exactly size bytes long without writing the
    // stretch before it.
    journal.seekp(size - 1);
    journal << "\n";
  }
  const std::string said = TidyTable(TablePlace{high / "T.dat", {}, {}, {}, {}}, "T");
  // The step in this journal would be refused for what it asks, so an answer about the length
  // shows that the size was judged first.
  EXPECT_NE(said.find("T.dat.saving is left as it is, and nothing it lists is done: it is "), std::string::npos)
      << said;
  EXPECT_NE(said.find(" bytes long, larger than any save writes."), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(high / "T.dat"));
  // The checks above do not end the test when they fail, so the big file is removed either way.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace poprange
