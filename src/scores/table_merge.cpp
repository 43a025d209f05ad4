// Another machine's table joined to this one's, as --import and the page's
// Import do it.
#include "scores/table_merge.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "files/disk.hpp"
#include "files/file_lock.hpp"
#include "files/file_set.hpp"
#include "files/path_text.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"

namespace poprange {
namespace {

// A kept recording's bytes, or none.
std::optional<std::string> KeptBytes(const std::filesystem::path& dir, std::size_t row) {
  if (dir.empty()) return std::nullopt;
  const std::filesystem::path file = dir / (std::to_string(row + 1) + ".rec");
  std::error_code ec;
  // The status is taken without following links, so a symbolic link at N.rec counts as no
  // recording.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// All a row needs travels with it through the sort, and from tells afterwards whether the row is
// new, moved or still in its place.
struct MergeRow {
  std::string name;
  int16_t score = 0;
  int from = kNewRow;  // the table's own row, or kNewRow for the other's
  std::optional<std::string> recording;
};

// Both tables' rows, the other's below equal scores, the ten best kept.
std::vector<MergeRow> MergedRows(const HighScoreTable& table, const std::filesystem::path& kept,
                                 const TableToMerge& other) {
  std::vector<MergeRow> rows;
  for (std::size_t i = 0; i < kTableRows; ++i)
    rows.push_back({table.highNames[i], table.highScores[i], static_cast<int>(i), KeptBytes(kept, i)});
  for (std::size_t j = 0; j < kTableRows; ++j) {
    MergeRow row{other.table.highNames[j], other.table.highScores[j], kNewRow, other.recordings[j]};
    const auto same = [&row](const MergeRow& r) {
      return r.name == row.name && r.score == row.score && r.recording == row.recording;
    };
    // Only this table's ten rows are searched, so two equal rows of the other table can both go
    // in. Filler rows ("XXXXXXXX", 0, no recording) that both tables hold are dropped here.
    if (std::none_of(rows.begin(), rows.begin() + kTableRows, same)) rows.push_back(std::move(row));
  }
  // Stability settles ties: this table's rows were pushed first, so with 500 and 300 here and 300
  // coming in, the order is 500, own 300, new 300.
  std::stable_sort(rows.begin(), rows.end(), [](const MergeRow& a, const MergeRow& b) { return a.score > b.score; });
  // Ten rows were there from the start, so this only cuts and never adds empty ones.
  rows.resize(kTableRows);
  return rows;
}

// Each row's recording to its place in the set's folder 1 (kept).
std::string StageMergedRecordings(FileSet& set, const std::filesystem::path& kept, const std::vector<MergeRow>& rows) {
  std::error_code ec;
  std::filesystem::create_directories(kept, ec);
  if (ec) return "the folder " + PathText(kept) + " cannot be made (" + ReasonFor(ec.value()) + ")";
  for (std::size_t r = 0; r < kTableRows; ++r) {
    // A row that kept its place already has the right file. A new row's -1 equals no r, so it is
    // never skipped.
    if (rows[r].from == static_cast<int>(r)) continue;
    const std::string name = std::to_string(r + 1) + ".rec";
    if (!rows[r].recording) {
      // The file there belongs to the row that held this place before, and left alone it would
      // pass for this row's.
      set.Remove(1, name);
    } else if (std::string problem = set.Put(1, name, *rows[r].recording); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

}  // namespace

Merged MergeTable(const TablePlace& place, const TableToMerge& other) {
  const std::filesystem::path& file = place.file;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const FileLock lock(file);
  if (!lock.Locked()) return {0, CannotBeWritten(file, lock.Why())};
  // Read only once the lock is held, so that the merge starts from what the last save left.
  TableLoad now = LoadScoreFile(file);
  if (now.kind == TableLoad::Kind::Broken) return {0, now.message};
  const HighScoreTable table = TableOrSeed(std::move(now), place);
  const std::filesystem::path& kept = place.recordings;
  const std::vector<MergeRow> rows = MergedRows(table, kept, other);
  HighScoreTable merged;
  int joined = 0;
  for (std::size_t r = 0; r < kTableRows; ++r) {
    merged.highNames[r] = rows[r].name;
    merged.highScores[r] = rows[r].score;
    // Counted after the cut to ten, so a row too low to stay is not reported as joined.
    if (rows[r].from == kNewRow) ++joined;
  }
  // Comes before the read-only test: a table with nothing to take is no problem even when it
  // cannot be written.
  if (joined == 0) return {};
  if (TableIsReadOnly(file)) return {0, CannotBeWritten(file, "it is read-only")};
  const std::filesystem::path target = LinkTarget(file);
  if (!FolderTakesFiles(target.parent_path())) {
    // A shared table in a folder only its owner writes: in place, alone.
    const std::string problem = SaveScoreFile(file, merged);
    return {problem.empty() ? joined : 0, problem.empty() ? std::string() : CannotBeWritten(file, problem)};
  }
  // Folder 0 takes the table and folder 1 the recordings. With no recordings kept, folder 1 just
  // repeats the table's and nothing is staged for it.
  FileSet set(SaveJournal(place), {target.parent_path(), kept.empty() ? target.parent_path() : kept});
  std::string problem = set.Put(0, PathText(target.filename()), FormatScoreTable(merged));
  if (problem.empty() && !kept.empty()) problem = StageMergedRecordings(set, kept, rows);
  if (problem.empty()) problem = set.Commit();
  if (!problem.empty()) return {0, CannotBeWritten(file, problem)};
  return {joined, {}};
}

}  // namespace poprange
