// Start-up: theme name, the sheet check, cutting the sheet, the backdrop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/context.hpp"

namespace poprange {

struct StartSettings {
  std::optional<uint32_t> seed;   // none: seeded from the clock
  std::string themeWords;         // the command line's theme words
  std::filesystem::path dataDir;  // holds gfx/ and, where it can be written, high/
};

// Why start-up ended the program before the game.
struct StartEnd {
  int status = 1;  // a missing or unusable sheet
  Flow flow = Flow::Go;
};

// Start-up alone, from the mouse reset to the composed backdrop; nothing
// when the game can begin.
std::optional<StartEnd> StartProgram(Context& ctx, const StartSettings& settings);

// high/ beside gfx/ when it can be written, else high/ in the user's folder.
std::filesystem::path ResolveScoresDir(const std::filesystem::path& dataDir, const std::filesystem::path& userFolder);

// Leading blanks skipped, a-z upper-cased, trailing blanks cut.
std::string ReadThemeName(std::string_view commandLine);
// The sheet file for a theme inside dataDir/gfx, matched without regard to
// case; nullopt when the name cannot name a file there (/, \, NUL).
std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName);
// True when the file exists and is not empty; creates nothing.
bool CheckSheet(const std::optional<std::filesystem::path>& path);
// Switches to 640 x 480, centres the message, writes it to standard error
// and waits for a key. The caller ends the program with status 1.
Flow ReportSheetProblem(Machine& machine, const std::string& message);

void ReadTextColour(Context& ctx);
void CutSheet(Context& ctx);
void ComposeBackdrop(Context& ctx);

}  // namespace poprange
