#include "files/user_folder.hpp"

#include <cstdlib>

namespace poprange {

namespace fs = std::filesystem;

fs::path PerUserFolder() {
#ifdef _WIN32
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) return fs::path(appData) / "poprange";
  return {};
#else
  // A relative XDG_DATA_HOME is to be ignored: it would put the tables
  // wherever the game happened to be started.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
    return fs::path(data) / "poprange";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "poprange";
  return {};
#endif
}

void MoveUpFromDoubledFolder(const fs::path& folder) {
  const fs::path doubled = folder / "poprange";
  std::error_code ec;
  if (!fs::is_directory(doubled, ec)) return;
  for (const char* name : {"high", "screenshots"}) {
    if (fs::exists(doubled / name, ec) && !fs::exists(folder / name, ec)) fs::rename(doubled / name, folder / name, ec);
  }
  fs::remove(doubled, ec);  // only when nothing is left in it
}

}  // namespace poprange
