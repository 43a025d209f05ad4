/*
 * Merges a second score table into one laid out on disk and checks what is left there. The tests
 * write a table with Lay, pass a second set of rows from Other to MergeTable, and then read the
 * files again, so the state on disk is compared as well as the merge's own report. A recording
 * belongs to a row by its file name alone, so a row that moves down must take its file along.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_merge.hpp"
#include "scores/table_place.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

struct Row {
  std::string name;
  int16_t score;
  std::string recording;  // "" for none
};

// Rows past the given ones keep what DefaultScoreTable puts there, so any two tables built here
// share their filler rows. The index is not checked here: give no more rows than a table holds.
HighScoreTable TableOf(const std::vector<Row>& rows) {
  HighScoreTable table = DefaultScoreTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table.highNames[i] = rows[i].name;
    table.highScores[i] = rows[i].score;
  }
  return table;
}

// A table and its kept recordings in dir/high, as the game lays them out.
TablePlace Lay(const std::filesystem::path& dir, const std::vector<Row>& rows) {
  TablePlace place;
  place.file = dir / "high" / "RANGE.dat";
  place.recordings = RecordingsFolder(place.file.parent_path(), "RANGE");
  std::filesystem::create_directories(place.recordings);
  EXPECT_EQ(SaveScoreFile(place.file, TableOf(rows)), "");
  // Files count from 1 and rows from 0, so rows[0] goes to 1.rec. A row without a recording gets
  // no file at all.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].recording.empty())
      std::ofstream(place.recordings / (std::to_string(i + 1) + ".rec"), std::ios::binary) << rows[i].recording;
  return place;
}

TableToMerge Other(const std::vector<Row>& rows) {
  TableToMerge other{TableOf(rows), {}};
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].recording.empty()) other.recordings[i] = rows[i].recording;
  return other;
}

// The table's first rows as they now are, each with its kept recording.
std::vector<Row> Now(const TablePlace& place, std::size_t rows) {
  const TableLoad load = LoadScoreFile(place.file);
  std::vector<Row> now;
  for (std::size_t i = 0; i < rows; ++i) {
    const auto rec = place.recordings / (std::to_string(i + 1) + ".rec");
    // A missing file reads as "", which makes it equal to a Row that has no recording.
    now.push_back({load.table.highNames[i], load.table.highScores[i],
                   std::filesystem::exists(rec) ? testing::ReadText(rec) : ""});
  }
  return now;
}

bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.score == b.score && a.recording == b.recording;
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.name << " " << r.score << " [" << r.recording << "]"; }

TEST(TableMerge, TheOtherTablesRowsJoinAsGamesEndingTogetherWould) {
  struct Case {
    const char* what;
    std::vector<Row> here, other;
    int joined;
    std::vector<Row> after;  // the first rows
  };
  const Case cases[] = {
      {"rows go in by score, each recording with its row",
       {{"CAROL", 400, "c"}, {"DAN", 300, "d"}},
       {{"ALICE", 500, "a"}, {"BOB", 200, ""}},
       2,
       {{"ALICE", 500, "a"}, {"CAROL", 400, "c"}, {"DAN", 300, "d"}, {"BOB", 200, ""}}},
      {"an equal score goes below the one already there",
       {{"CAROL", 400, "c"}},
       {{"ALICE", 400, "a"}},
       1,
       {{"CAROL", 400, "c"}, {"ALICE", 400, "a"}}},
      {"a row the table holds already is not taken twice",
       {{"CAROL", 400, "c"}, {"DAN", 300, "d"}},
       {{"CAROL", 400, "c"}, {"DAN", 300, ""}},
       1,
       {{"CAROL", 400, "c"}, {"DAN", 300, "d"}, {"DAN", 300, ""}}},
      {"nothing new: nothing joins", {{"CAROL", 400, "c"}}, {{"CAROL", 400, "c"}}, 0, {{"CAROL", 400, "c"}}},
  };
  // In the first case 500 goes above 400 and 200 below 300, so CAROL's 1.rec must become 2.rec and
  // DAN's 2.rec must become 3.rec, while BOB leaves 4.rec absent. In the third, DAN differs only
  // by having no recording, which is enough to make a new row: joined is 1, not 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TablePlace place = Lay(testing::ScratchDir("table_merge"), c.here);
    const Merged merged = MergeTable(place, Other(c.other));
    EXPECT_EQ(merged.problem, "");
    EXPECT_EQ(merged.joined, c.joined);
    EXPECT_EQ(Now(place, c.after.size()), c.after);
    EXPECT_FALSE(std::filesystem::exists(SaveJournal(place))) << "the journal is finished";
  }
}

TEST(TableMerge, TenBetterRowsPushTheWholeTableOutAndItsRecordingsWithIt) {
  std::vector<Row> here, other;
  // Old scores run from 100 down to 91 and new ones from 1000 down to 991. Odd i brings no
  // recording: NEW1 takes the second row, so OLD1's 2.rec must be gone.
  for (int i = 0; i < 10; ++i) {
    here.push_back({"OLD" + std::to_string(i), static_cast<int16_t>(100 - i), "old" + std::to_string(i)});
    other.push_back(
        {"NEW" + std::to_string(i), static_cast<int16_t>(1000 - i), i % 2 ? "" : "new" + std::to_string(i)});
  }
  const TablePlace place = Lay(testing::ScratchDir("table_merge_all"), here);
  EXPECT_EQ(MergeTable(place, Other(other)).joined, 10);
  EXPECT_EQ(Now(place, 10), other) << "no old recording stays at a row it no longer has";
}

TEST(TableMerge, ATableThatCannotBeReadIsLeftAsItIs) {
  const TablePlace place = Lay(testing::ScratchDir("table_merge_broken"), {});
  std::ofstream(place.file, std::ios::binary) << "ALICE\r\nnot a score\r\n";
  const Merged merged = MergeTable(place, Other({{"BOB", 100, "b"}}));
  EXPECT_NE(merged.problem, "");
  EXPECT_EQ(merged.joined, 0);
  EXPECT_EQ(testing::ReadText(place.file), "ALICE\r\nnot a score\r\n");
  // A refused merge must not leave the other table's recording behind without its row.
  EXPECT_FALSE(std::filesystem::exists(place.recordings / "1.rec"));
}

}  // namespace
}  // namespace poprange
