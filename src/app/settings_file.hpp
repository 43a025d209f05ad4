// The player's own settings, kept in settings.txt in the per-user folder: one
// setting a line, "sensitivity 1.5" or "mouse relative", "#" starts a
// comment. The game reads it at start and never writes it; the command line
// wins over it.
#pragma once

#include <filesystem>
#include <string>

#include "app/options.hpp"

namespace poprange {

inline constexpr const char* kSettingsFileName = "settings.txt";

// Takes the file's settings that the command line left unset. A missing file
// is no settings; a bad one gives what is wrong, naming the file and line.
std::string ReadSettingsFile(const std::filesystem::path& file, Options& options);

}  // namespace poprange
