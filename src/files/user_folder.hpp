#pragma once

#include <filesystem>

namespace poprange {

// The folder the player's own files go in when the data folder takes none:
// $XDG_DATA_HOME/poprange when that is an absolute path, else
// ~/.local/share/poprange (on Windows
// %APPDATA%\poprange), as the window's port finds it. Empty when the system
// names no home.
std::filesystem::path PerUserFolder();

}  // namespace poprange
