#include "scores/table_place.hpp"

#include <system_error>
#include <vector>

#include "files/files.hpp"
#include "scores/score_file.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

// Why nothing can be saved at file, or empty when it can.
std::string WhyUnwritable(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a regular file";
  if (TableIsReadOnly(file)) return "it is read-only";
  // The save writes a temporary beside the file, making the folder if it must:
  // the nearest folder that is there has to take files.
  fs::path dir = file.parent_path();
  while (!dir.empty() && !fs::exists(dir, ec) && dir != dir.parent_path()) dir = dir.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec)) return PathText(dir) + " is not a folder";
  if (!FolderTakesFiles(dir)) return "the folder " + PathText(dir) + " cannot be written";
  return {};
}

}  // namespace

fs::path TableFile(const fs::path& base, const std::string& themeName) {
  return EntryIgnoringCase(EntryIgnoringCase(base, "high"), themeName + ".dat");
}

TableCheck FindTable(const fs::path& dataDir, const fs::path& userFolder, const std::string& themeName) {
  TableCheck check;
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
  if (why.empty()) return check;
  if (!userFolder.empty()) {
    const fs::path mine = TableFile(userFolder, themeName);
    const TableLoad own = LoadScoreFile(mine);
    if (own.kind == TableLoad::Kind::Broken) {
      check.problem = own.message;
      return check;
    }
    const std::string whyNot = WhyUnwritable(mine);
    if (whyNot.empty()) {
      check.place.file = mine;
      // Until its first save, the player's table is the installed one.
      if (own.kind == TableLoad::Kind::Missing) {
        if (load.kind == TableLoad::Kind::Table) check.place.seedFrom = installed;
      } else {
        check.table = own.table;
      }
      return check;
    }
    why += ", nor can " + PathText(mine) + " (" + whyNot + ")";
  }
  check.problem = "The file " + PathText(installed) + " cannot be written: " + why + ".";
  return check;
}

fs::path RescuePath(const TablePlace& place) {
  const std::string stem = PathText(place.file.stem());
  std::vector<fs::path> folders{place.file.parent_path()};
  if (!place.userHigh.empty() && place.userHigh != place.file.parent_path()) folders.push_back(place.userHigh);
  for (const fs::path& dir : folders) {
    for (int n = 1; n < 100; ++n) {
      const fs::path candidate = dir / (stem + (n == 1 ? "-saved" : "-saved-" + std::to_string(n)) + ".dat");
      std::error_code ec;
      if (fs::exists(candidate, ec)) continue;
      if (WhyUnwritable(candidate).empty()) return candidate;
      break;  // this folder takes nothing
    }
  }
  return {};
}

}  // namespace poprange
