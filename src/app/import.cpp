/*
 * Merges the score tables in a zip archive, with their recordings, into the tables the game uses
 * here. RunImport reads the file whole and unpacks it, TablesIn gathers tables and recordings by
 * theme, and MergeTable then joins each theme's rows to the table FindTable names. The archive's
 * tables are parsed before the first merge, so a bad one changes nothing; after that each theme
 * succeeds or fails by itself.
 */
#include "app/import.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/data_dir.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/zip.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_merge.hpp"
#include "scores/table_place.hpp"

namespace poprange {

namespace {

// 33,554,432 bytes; a file of just that size still passes. RunImport checks it before reading,
// because the whole archive is held in memory.
constexpr std::uintmax_t kMaxArchiveBytes = 32u << 20;

// A theme's name as a file may carry it: upper case letters, digits, blanks,
// '_' and '-', not empty.
std::optional<std::string> ThemeOf(std::string_view stem) {
  if (stem.empty() || stem.size() > 200) return std::nullopt;
  std::string theme;
  for (const char c : stem) {
    const bool fits =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
    if (!fits) return std::nullopt;
    // Folding to upper case makes range.dat and RANGE.dat one theme, so their entries share one
    // key. Only ASCII letters are folded, whatever the locale.
    theme += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return theme;
}

bool EndsWith(std::string_view s, std::string_view end) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter s.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Filled by TablesIn, keyed by upper-case theme. With a problem set, tables may be half filled and
// must not be merged.
struct Archive {
  std::map<std::string, TableToMerge> tables;
  std::string problem;
};

// high/<THEME>.dat: the theme's table, or what is wrong with it.
std::string TakeTable(const ZipEntry& e, std::string_view name, Archive& archive) {
  // The caller has matched .dat, so 4 characters can go; a bare ".dat" leaves an empty stem, which
  // ThemeOf refuses.
  const std::optional<std::string> theme = ThemeOf(name.substr(0, name.size() - 4));
  if (!theme) return e.name + " names no theme the game can have";
  const TableParse parse = ParseScoreTable(e.bytes);
  if (parse.error) return e.name + ": line " + std::to_string(parse.error->line) + " " + parse.error->problem;
  archive.tables[*theme].table = parse.table;
  return {};
}

// high/recordings/<THEME>/<N>.rec, N a place of the table: kept[THEME][N].
void TakeRecording(const ZipEntry& e, std::string_view name, std::map<std::string, std::map<int, std::string>>& kept) {
  name.remove_prefix(11);
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) return;
  const std::optional<std::string> theme = ThemeOf(name.substr(0, slash));
  // "RANGE/3.rec" has 11 characters and its slash at 5, so 11 - 5 - 5 = 1 character remains: "3".
  // The ending .rec holds no slash, so the count cannot go below zero.
  const std::string_view row = name.substr(slash + 1, name.size() - slash - 5);
  // At most two characters, digits only, so stoi below can neither throw nor overflow. An entry
  // that does not fit is passed over silently, unlike a bad table, which fails the import.
  if (!theme || row.empty() || row.size() > 2 || row.find_first_not_of("0123456789") != std::string_view::npos) return;
  const int place = std::stoi(std::string(row));
  if (place >= 1 && place <= static_cast<int>(kTableRows)) kept[*theme][place] = e.bytes;
}

// high/<THEME>.dat and high/recordings/<THEME>/<N>.rec, "high/" or not;
// anything else in the archive is none of the tables' business.
Archive TablesIn(const std::vector<ZipEntry>& entries) {
  Archive archive;
  std::map<std::string, std::map<int, std::string>> kept;
  for (const ZipEntry& e : entries) {
    std::string_view name = e.name;
    if (name.substr(0, 5) == "high/") name.remove_prefix(5);
    if (name.find('/') == std::string_view::npos && EndsWith(name, ".dat")) {
      archive.problem = TakeTable(e, name, archive);
      if (!archive.problem.empty()) return archive;
    } else if (name.substr(0, 11) == "recordings/" && EndsWith(name, ".rec")) {
      TakeRecording(e, name, kept);
    }
  }
  // A recording goes with its row; one of a table the archive lacks goes nowhere.
  for (auto& [theme, rows] : kept) {
    // Matched after the loop, as a recording may stand in the archive before its table. Place 1
    // goes to index 0.
    const auto table = archive.tables.find(theme);
    if (table == archive.tables.end()) continue;
    for (auto& [place, bytes] : rows) table->second.recordings[static_cast<std::size_t>(place - 1)] = std::move(bytes);
  }
  if (archive.tables.empty()) archive.problem = "it holds no table (high/THEME.dat)";
  return archive;
}

}  // namespace

int RunImport(const Options& options, const std::filesystem::path& userFolder) {
  const std::string name = PathText(options.importFrom);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(options.importFrom, ec)) {
    WriteErrorLine("poprange: there is no file " + name + " to import");
    return kExitBadInput;
  }
  const std::uintmax_t size = std::filesystem::file_size(options.importFrom, ec);
  if (ec) {
    WriteErrorLine("poprange: cannot read " + name + " (" + ReasonFor(ec.value()) + ")");
    return kExitBadInput;
  }
  if (size > kMaxArchiveBytes) {
    WriteErrorLine("poprange: " + name + " cannot be imported: it is larger than a tables' archive ever is");
    return kExitBadInput;
  }
  std::ifstream in(options.importFrom, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    WriteErrorLine("poprange: cannot read " + name);
    return kExitBadInput;
  }
  const ZipRead zip = ReadZip(bytes);
  Archive archive = zip.problem.empty() ? TablesIn(zip.entries) : Archive{{}, zip.problem};
  if (!archive.problem.empty()) {
    WriteErrorLine("poprange: " + name + " cannot be imported, and nothing changed: " + archive.problem + ".");
    return kExitBadInput;
  }
  const DataDirChoice data = ChooseDataDir(options.dataDir);
  int status = kExitOk;
  for (const auto& [theme, other] : archive.tables) {
    const TableCheck check = FindTable(data.dir, userFolder, theme);
    std::string problem = check.problem;
    if (!check.warning.empty()) WriteErrorLine(check.warning);
    Merged merged;
    if (problem.empty()) merged = MergeTable(check.place, other);
    if (problem.empty()) problem = merged.problem;
    if (!problem.empty()) {
      WriteErrorLine("poprange: " + theme + ": " + problem);
      // One failed theme does not stop the others, and the failure stays in the exit status even
      // when later themes merge.
      status = kExitFailed;
      continue;
    }
    const std::string where = PathText(check.place.file);
    if (merged.joined == 0)
      std::printf("%s: %s has every row of the archive's already\n", theme.c_str(), where.c_str());
    else
      std::printf("%s: %d of the archive's rows joined %s\n", theme.c_str(), merged.joined, where.c_str());
  }
  return status;
}

}  // namespace poprange
