#include <system_error>

#include "startup/startup.hpp"

namespace poprange {

std::string ReadThemeName(std::string_view commandLine) {
  std::size_t start = 0;
  while (start < commandLine.size() && commandLine[start] == ' ') ++start;
  std::size_t end = commandLine.size();
  while (end > start && commandLine[end - 1] == ' ') --end;
  std::string name(commandLine.substr(start, end - start));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName) {
  // A name with a separator or a NUL could reach outside gfx/.
  if (themeName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
  const std::string fileName = themeName + ".bmp";
  const std::filesystem::path gfx = dataDir / "gfx";
  const std::filesystem::path exact = gfx / fileName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  // Sheets are named without regard to case, as they were on DOS.
  for (const auto& entry : std::filesystem::directory_iterator(gfx, ec)) {
    if (SameIgnoringCase(entry.path().filename().string(), fileName)) return entry.path();
  }
  return exact;
}

bool CheckSheet(const std::optional<std::filesystem::path>& path) {
  if (!path) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return false;
  const auto size = std::filesystem::file_size(*path, ec);
  return !ec && size > 0;
}

}  // namespace poprange
