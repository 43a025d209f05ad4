#include "app/data_dir.hpp"

#include <algorithm>
#include <system_error>

#include "app/options.hpp"
#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "files/program.hpp"
#include "startup/startup.hpp"

#ifndef POPRANGE_INSTALLED_DATA
#define POPRANGE_INSTALLED_DATA "/usr/local/share/poprange"
#endif
// The data folder from the program's folder, as the install lays them out.
#ifndef POPRANGE_DATA_FROM_BIN
#define POPRANGE_DATA_FROM_BIN "../share/poprange"
#endif

namespace poprange {

namespace fs = std::filesystem;

namespace {

bool HasSheetsFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(SheetsFolder(dir), ec);
}

// The program's own folder when it holds gfx/ (the build folder, an unpacked
// zip), else the install's share/poprange beside its bin/; empty for neither.
fs::path DataBesideExecutable() {
  const fs::path exe = ExecutablePath();
  if (exe.empty()) return {};
  if (HasSheetsFolder(exe.parent_path())) return exe.parent_path();
  const fs::path dir = (exe.parent_path() / POPRANGE_DATA_FROM_BIN).lexically_normal();
  return HasSheetsFolder(dir) ? dir : fs::path{};
}

// The first folder on the way to the sheets that is there but cannot be
// read (no permission, a loop of links), worded; empty when none.
std::string UnreadableFolder(const fs::path& dataDir) {
  for (const fs::path& dir : {dataDir, SheetsFolder(dataDir)}) {
    std::error_code ec;
    const fs::directory_iterator it(dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      return "the folder " + PathText(dir) + " cannot be read (" + ReasonFor(ec.value()) + ")";
  }
  return {};
}

// The checkout a build was made from holds gfx/ too, but that build keeps
// its sheets and tables in its own folder: played from the checkout or from
// anywhere else, a build has one table.
bool IsThisBuildsSource(const fs::path& dir) {
#ifdef POPRANGE_SOURCE_DIR
  std::error_code ec;
  const fs::path exe = ExecutablePath();
  return !exe.empty() && HasSheetsFolder(exe.parent_path()) && fs::equivalent(dir, POPRANGE_SOURCE_DIR, ec);
#else
  (void)dir;
  return false;
#endif
}

}  // namespace

DataDirChoice ChooseDataDir(const fs::path& given) {
  if (!given.empty()) return {given, "named by --data"};
  std::error_code ec;
  if (HasSheetsFolder(".") && !IsThisBuildsSource(".")) return {fs::current_path(ec), "the current folder has gfx/"};
  const fs::path beside = DataBesideExecutable();
  if (!beside.empty()) return {beside, "the game's own folder has gfx/"};
  return {POPRANGE_INSTALLED_DATA, "the install folder it was built for"};
}

namespace {

// A slip of the theme's name, else the default theme, else the first.
std::string ThemeToTry(const std::string& themeName, const std::vector<std::string>& themes) {
  if (const auto near = NearestWord(themeName, themes)) return *near;
  if (std::find(themes.begin(), themes.end(), "RANGE") != themes.end()) return "RANGE";
  return themes.front();
}

}  // namespace

std::vector<std::string> MissingSheetHelp(const DataDirChoice& choice, const std::string& given,
                                          const std::string& themeName) {
  const std::vector<std::string> themes = ThemesIn(choice.dir);
  if (themes.empty())
    return {"No themes in " + Printable(PathText(SheetsFolder(choice.dir))) + ".",
            "A theme is a sheet NAME.bmp or NAME.png there."};
  std::string list = "Themes:";
  for (const std::string& t : themes) list += " " + Printable(t);
  const std::string pick = Printable(ThemeToTry(themeName, themes));
  const std::string data = given.empty() ? "" : "--data " + Printable(given) + " ";
#ifdef _WIN32
  return {list, "To play one, double-click its launcher beside poprange.exe,",
          "such as " + pick + ".cmd, or start poprange.exe " + data + pick + " from a console."};
#else
  return {list, "To play one, name it: poprange " + data + pick};
#endif
}

std::vector<std::string> MissingSheetNotes(const DataDirChoice& choice, const std::string& given,
                                           const std::string& themeName) {
  const fs::path gfx = SheetsFolder(choice.dir);
  // The file found there when it is one that cannot serve, else the BMP.
  const std::optional<fs::path> sheet = SheetPath(choice.dir, themeName);
  std::string looked =
      "poprange: looked for " + PathText(sheet ? *sheet : gfx / Utf8Path(themeName + ".bmp")) + " (" + choice.why;
  looked += given.empty() ? "; --data DIR names another folder)" : ")";
  const std::string again = given.empty() ? "poprange " : "poprange --data " + given + " ";
  if (const std::string unread = UnreadableFolder(choice.dir); !unread.empty())
    return {looked, "poprange: " + unread + "; try: poprange --data DIR " + themeName};
  const std::vector<std::string> themes = ThemesIn(choice.dir);
  if (themes.empty())
    return {looked, "poprange: no themes in " + PathText(gfx) +
                        " (a theme is a sheet NAME.bmp or NAME.png there); try: poprange --data DIR THEME"};
  std::string line = "poprange: themes in " + PathText(gfx) + ":";
  for (const std::string& t : themes) line += " " + t;
  return {looked, line + "; try: " + again + ThemeToTry(themeName, themes)};
}

}  // namespace poprange
