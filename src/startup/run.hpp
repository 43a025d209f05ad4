// The program from start-up to its end, on whatever platform it is given.
#pragma once

#include <filesystem>
#include <optional>

#include "game/context.hpp"
#include "startup/options.hpp"

namespace poprange {

// --data, else the current folder when it has gfx/, else the installed data
// (ChooseDataDir).
std::filesystem::path ResolveDataDir(const Options& options);
// high/ beside gfx/ when it can be written, else high/ in the user's folder.
std::filesystem::path ResolveScoresDir(const std::filesystem::path& dataDir, const std::string& userFolder);

// Start-up alone, up to the composed backdrop. Returns the exit status when
// the program ends before the game (a missing or unusable sheet).
std::optional<int> StartProgram(const Options& options, Context& ctx);

// Start-up, the game and the table; returns the exit status. The context
// is the caller's so that tools and tests can look at it afterwards.
int RunProgram(const Options& options, Context& ctx);

}  // namespace poprange
