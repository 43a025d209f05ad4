#include "files/user_folder.hpp"

#include <cstdlib>

namespace poprange {

namespace fs = std::filesystem;

fs::path PerUserFolder() {
#ifdef _WIN32
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) return fs::path(appData) / "poprange";
  return {};
#else
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "poprange";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "poprange";
  return {};
#endif
}

}  // namespace poprange
