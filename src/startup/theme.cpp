#include <system_error>

#include "files/case_folding.hpp"
#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "graphics/sheet_loader.hpp"
#include "startup/startup.hpp"

namespace poprange {

std::string ReadThemeName(std::string_view commandLine) {
  std::size_t start = 0;
  while (start < commandLine.size() && commandLine[start] == ' ') ++start;
  std::size_t end = commandLine.size();
  while (end > start && commandLine[end - 1] == ' ') --end;
  return AsciiUpper(commandLine.substr(start, end - start));
}

namespace {

// gfx/fileName, or a file there of that name in other capitals.
std::optional<std::filesystem::path> FindInGfx(const std::filesystem::path& gfx, const std::string& fileName) {
  const std::filesystem::path exact = gfx / Utf8Path(fileName);
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  // Sheets are named without regard to case, as they were on DOS.
  for (const auto& entry : std::filesystem::directory_iterator(gfx, ec)) {
    if (SameIgnoringCase(PathText(entry.path().filename()), fileName)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path SheetsFolder(const std::filesystem::path& dataDir) {
  // Folders and sheets are named without regard to case, as they were on DOS.
  return EntryIgnoringCase(dataDir, "gfx");
}

std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName) {
  // A name with a separator or a NUL could reach outside gfx/.
  if (themeName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
  const std::filesystem::path gfx = SheetsFolder(dataDir);
  if (auto bmp = FindInGfx(gfx, themeName + ".bmp")) return bmp;
  // Most pixel-art tools save PNG first; a BMP of the theme wins.
  if (auto png = FindInGfx(gfx, themeName + ".png")) return png;
  return gfx / (themeName + ".bmp");
}

std::string SheetFileName(const std::string& themeName, const std::optional<std::filesystem::path>& sheet) {
  const bool png = sheet && SameIgnoringCase(PathText(sheet->extension()), ".png");
  return themeName + (png ? ".png" : ".bmp");
}

bool CheckSheet(const std::optional<std::filesystem::path>& path) {
  if (!path) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return false;
  const auto size = std::filesystem::file_size(*path, ec);
  return !ec && size > 0;
}

std::string NoSheetReason(const std::optional<std::filesystem::path>& path) {
  std::error_code ec;
  const std::filesystem::file_status status =
      path ? std::filesystem::status(*path, ec) : std::filesystem::file_status{};
  // A folder on the way that cannot be opened hides the file; it is not gone.
  if (path && ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    return "cannot be read (" + ReasonFor(ec.value()) + ").";
  if (!path || ec || !std::filesystem::exists(status)) return "doesn't exist.";
  if (std::filesystem::is_directory(status)) return "is a folder, not a picture.";
  if (!std::filesystem::is_regular_file(status)) return "is not a file but a pipe or a device.";
  return "is empty.";
}

ThemeSheet FindThemeSheet(const std::filesystem::path& dataDir, const std::string& themeName) {
  ThemeSheet sheet{themeName, dataDir, SheetPath(dataDir, themeName), false, {}, {}};
  sheet.found = CheckSheet(sheet.path);
  if (sheet.found) sheet.unread = ReadSheetFile(*sheet.path, sheet.bytes);
  return sheet;
}

}  // namespace poprange
