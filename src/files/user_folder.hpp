#pragma once

#include <filesystem>

namespace poprange {

// The folder the player's own files go in when the data folder takes none,
// for every port: $XDG_DATA_HOME/poprange when that is an absolute path,
// else ~/.local/share/poprange (on Windows %APPDATA%\poprange). Empty when
// the system names no home.
std::filesystem::path PerUserFolder();

// Earlier versions of the window asked for the folder under an organisation
// of the same name, which doubled it (~/.local/share/poprange/poprange/).
// What a player kept there moves up into folder, unless something of the
// same name is already there; a rename within one folder loses nothing.
void MoveUpFromDoubledFolder(const std::filesystem::path& folder);

}  // namespace poprange
