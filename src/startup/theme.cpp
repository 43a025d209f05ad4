#include <system_error>

#include "platform/files.hpp"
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

std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName) {
  // A name with a separator or a NUL could reach outside gfx/.
  if (themeName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
  // Folders and sheets are named without regard to case, as they were on DOS.
  return EntryIgnoringCase(EntryIgnoringCase(dataDir, "gfx"), themeName + ".bmp");
}

bool CheckSheet(const std::optional<std::filesystem::path>& path) {
  if (!path) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return false;
  const auto size = std::filesystem::file_size(*path, ec);
  return !ec && size > 0;
}

}  // namespace poprange
