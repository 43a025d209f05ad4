#include "scores/table_place.hpp"

#include <system_error>
#include <vector>

#include "files/case_folding.hpp"
#include "files/disk.hpp"
#include "files/file_lock.hpp"
#include "files/file_set.hpp"
#include "files/path_text.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

// The nearest folder of path's that is there: where a missing folder on the
// way would be made.
fs::path NearestFolder(fs::path dir) {
  std::error_code ec;
  while (!dir.empty() && !fs::exists(fs::symlink_status(dir, ec)) && dir != dir.parent_path()) dir = dir.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Why nothing can be saved at file, or empty when it can.
std::string WhyUnwritable(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a regular file";
  if (TableIsReadOnly(file)) return "it is read-only";
  // The save writes a temporary beside the file (where a link points),
  // making the folder if it must: the nearest folder that is there has to
  // take files, or else the file has to be there to be written in place.
  const fs::path target = LinkTarget(file);
  const fs::path dir = NearestFolder(target.parent_path());
  if (!fs::is_directory(dir, ec)) return PathText(dir) + " is not a folder";
  const std::string why = WhyFolderTakesNoFiles(dir);
  if (why.empty() || fs::is_regular_file(status)) return {};
  return "the folder " + PathText(dir) + " cannot be written (" + why + ")";
}

// Why the recordings cannot be kept in dir, or empty when they can.
std::string WhyNoRecordings(const fs::path& dir) {
  std::error_code ec;
  for (fs::path p = dir; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    if (fs::is_symlink(p, ec))
      return PathText(p) + " is a symbolic link, and the game keeps its recordings only in a folder of its own";
    if (p.filename() == "recordings") break;
  }
  const fs::path near = NearestFolder(dir);
  if (!fs::is_directory(near, ec)) return PathText(near) + " is not a folder";
  const std::string why = WhyFolderTakesNoFiles(near);
  if (!why.empty()) return "the folder " + PathText(near) + " cannot be written (" + why + ")";
  return {};
}

bool TakesFiles(const fs::path& file) { return FolderTakesFiles(NearestFolder(LinkTarget(file).parent_path())); }

// Places the table's recordings, checking them as the table was checked;
// a problem for the message, or empty.
std::string PlaceRecordings(TablePlace& place, const std::string& themeName) {
  const fs::path dir = RecordingsFolder(place.file.parent_path(), themeName);
  // Written in place, the table cannot change in one step with its
  // recordings: none are kept.
  if (!TakesFiles(place.file)) return {};
  place.recordings = dir;
  const std::string why = WhyNoRecordings(dir);
  if (why.empty()) return {};
  return "The recordings of the games in the table cannot be kept in " + PathText(dir) + ": " + why + ".";
}

// Old-way kept recordings, each N.rec of a real folder (never a link's),
// moved into their own folder, which must not be there yet.
void MoveOldRecordings(const fs::path& old, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(old, ec)) || fs::exists(fs::symlink_status(to, ec))) return;
  bool any = false;
  for (int n = 1; n <= 10; ++n)
    any = any || fs::is_regular_file(fs::symlink_status(old / (std::to_string(n) + ".rec"), ec));
  if (!any) return;
  fs::create_directories(to, ec);
  if (ec) return;
  for (int n = 1; n <= 10; ++n) {
    const std::string name = std::to_string(n) + ".rec";
    if (fs::is_regular_file(fs::symlink_status(old / name, ec))) fs::rename(old / name, to / name, ec);
  }
  for (const char* spare : {"new.rec", "dropped.rec", "new.rec.tmp"})
    if (fs::is_regular_file(fs::symlink_status(old / spare, ec))) fs::remove(old / spare, ec);
  fs::remove(old, ec);  // only when nothing else is in it
}

std::vector<std::string> SavedNames(const TablePlace& place) {
  // The write probe's file too, left by a kill between its two calls.
  std::vector<std::string> names{PathText(LinkTarget(place.file).filename()), ".poprange-write-test"};
  for (int n = 1; n <= 10; ++n) names.push_back(std::to_string(n) + ".rec");
  return names;
}

}  // namespace

fs::path TableFile(const fs::path& base, const std::string& themeName) {
  return EntryIgnoringCase(EntryIgnoringCase(base, "high"), themeName + ".dat");
}

fs::path RecordingsFolder(const fs::path& highDir, const std::string& themeName) {
  return highDir / "recordings" / themeName;
}

fs::path SaveJournal(const TablePlace& place) {
  fs::path journal = LinkTarget(place.file);
  journal += ".saving";
  return journal;
}

std::string TidyTable(const TablePlace& place, const std::string& themeName) {
  const fs::path high = place.file.parent_path();
  // Even before the table is there: a first save cut short leaves its
  // temporaries, and no table, behind.
  const FileLock lock(place.file);
  if (!lock.Locked()) return {};
  const fs::path target = LinkTarget(place.file);
  std::vector<fs::path> folders{target.parent_path()};
  if (!place.recordings.empty()) folders.push_back(place.recordings);
  // A save puts the table, and puts or removes the recordings of rows.
  const std::string table = PathText(target.filename());
  const auto recording = [](std::string_view name) {
    for (int n = 1; n <= 10; ++n)
      if (name == std::to_string(n) + ".rec") return true;
    return false;
  };
  const JournalRules rules{
      .put = [&](std::size_t folder, std::string_view name) { return folder == 0 ? name == table : recording(name); },
      .remove = [&](std::size_t folder, std::string_view name) { return folder == 1 && recording(name); }};
  std::string refused = FinishFileSet(SaveJournal(place), folders, SavedNames(place), rules);
  if (!place.recordings.empty()) MoveOldRecordings(high / themeName, place.recordings);
  return refused;
}

namespace {

// Whether file is still as it was when load read it, so that it need not be
// read again.
bool Unchanged(const fs::path& file, const TableLoad& load) { return load.stamp && StampOf(file) == load.stamp; }

// The installed table, which the player may write: its recordings placed,
// and a save that a kill cut short finished, which may change the table.
void KeepInstalled(TableCheck& check, const fs::path& installed, const TableLoad& load, const std::string& themeName) {
  check.problem = PlaceRecordings(check.place, themeName);
  if (check.problem.empty()) check.warning = TidyTable(check.place, themeName);
  // A save a kill cut short may have changed the table.
  const TableLoad now = Unchanged(installed, load) ? load : LoadScoreFile(installed);
  if (now.kind == TableLoad::Kind::Table) {
    check.table = now.table;
    check.read = now.stamp;
  }
}

// The player's own table in place of the installed one, which they may not
// write: empty, or why the player's own cannot be written either.
std::string KeepPlayersOwn(TableCheck& check, const fs::path& mine, const fs::path& installed, const TableLoad& load,
                           const std::string& themeName) {
  const TableLoad own = LoadScoreFile(mine);
  if (own.kind == TableLoad::Kind::Broken) {
    check.problem = own.message;
    return {};
  }
  std::string whyNot = WhyUnwritable(mine);
  if (!whyNot.empty()) return whyNot;
  check.place.file = mine;
  if (TableIsReadOnly(installed) && TakesFiles(installed)) check.place.readOnly = installed;
  check.problem = PlaceRecordings(check.place, themeName);
  if (!check.problem.empty()) return {};
  check.warning = TidyTable(check.place, themeName);
  const TableLoad now = Unchanged(mine, own) ? own : LoadScoreFile(mine);
  // Until its first save, the player's table is the installed one.
  if (now.kind == TableLoad::Kind::Missing) {
    if (load.kind == TableLoad::Kind::Table) check.place.seedFrom = installed;
  } else if (now.kind == TableLoad::Kind::Table) {
    check.table = now.table;
    check.read = now.stamp;
  }
  return {};
}

}  // namespace

TableCheck FindTable(const fs::path& dataDir, const fs::path& userFolder, const std::string& themeName) {
  TableCheck check;
  // Theme X.DAT kept its recordings in high/X.DAT/ once, where theme X's
  // table belongs: they move to their own folder first.
  std::error_code ec;
  if (const fs::path old = TableFile(dataDir, themeName); fs::is_directory(fs::symlink_status(old, ec)))
    MoveOldRecordings(old, RecordingsFolder(old.parent_path(), AsciiUpper(PathText(old.filename()))));
  const fs::path installed = TableFile(dataDir, themeName);
  check.place.file = installed;
  if (!userFolder.empty()) check.place.userHigh = EntryIgnoringCase(userFolder, "high");
  const TableLoad load = LoadScoreFile(installed);
  if (load.kind == TableLoad::Kind::Broken) {
    check.problem = load.message;
    return check;
  }
  check.table = load.kind == TableLoad::Kind::Table ? load.table : DefaultScoreTable();
  std::string why = WhyUnwritable(installed);
  if (why.empty()) {
    KeepInstalled(check, installed, load, themeName);
    return check;
  }
  if (!userFolder.empty()) {
    const fs::path mine = TableFile(userFolder, themeName);
    const std::string whyNot = KeepPlayersOwn(check, mine, installed, load, themeName);
    if (whyNot.empty()) return check;
    why += ", nor can " + PathText(mine) + " (" + whyNot + ")";
  }
  check.problem = "The file " + PathText(installed) + " cannot be written: " + why + ".";
  return check;
}

std::string WhereTheScoreGoes(const TablePlace& place, bool shortly) {
  if (place.readOnly.empty()) return {};
  return "The file " + PathText(shortly ? place.readOnly.filename() : place.readOnly) +
         " is read-only: this game's score goes to " + PathText(place.file) + ".";
}

fs::path RescuePath(const TablePlace& place) {
  const std::string stem = PathText(place.file.stem());
  std::vector<fs::path> folders{place.file.parent_path()};
  if (!place.userHigh.empty() && place.userHigh != place.file.parent_path()) folders.push_back(place.userHigh);
  for (const fs::path& dir : folders) {
    for (int n = 1; n < 100; ++n) {
      fs::path candidate = dir / (stem + (n == 1 ? "-saved" : "-saved-" + std::to_string(n)) + ".dat");
      std::error_code ec;
      if (fs::exists(candidate, ec)) continue;
      if (WhyUnwritable(candidate).empty()) return candidate;
      break;  // this folder takes nothing
    }
  }
  return {};
}

HighScoreTable TableOrSeed(TableLoad now, const TablePlace& place) {
  if (now.kind == TableLoad::Kind::Table) return std::move(now.table);
  TableLoad seed;
  if (!place.seedFrom.empty()) seed = LoadScoreFile(place.seedFrom);
  return seed.kind == TableLoad::Kind::Table ? std::move(seed.table) : DefaultScoreTable();
}

std::string CannotBeWritten(const std::filesystem::path& file, const std::string& problem) {
  return "The file " + PathText(file) + " cannot be written: " + problem + ".";
}

}  // namespace poprange
