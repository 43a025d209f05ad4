// Start-up: theme name, the sheet check, cutting the sheet, the backdrop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.hpp"

namespace poprange {

// Leading blanks skipped, a-z upper-cased, trailing blanks cut.
std::string ReadThemeName(std::string_view commandLine);
// The sheet file for a theme inside dataDir/gfx, matched without regard to
// case; nullopt when the name cannot name a file there (/, \, NUL).
std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName);
// True when the file exists and is not empty; creates nothing.
bool CheckSheet(const std::optional<std::filesystem::path>& path);
// Switches to 640 x 480, centres the message, writes it and the notes to
// standard error and waits for a key. The caller ends the program with
// status 1.
void ReportSheetProblem(Context& ctx, const std::string& message, const std::vector<std::string>& notes = {});

void ReadTextColour(Context& ctx);
void CutSheet(Context& ctx);
void ComposeBackdrop(Context& ctx);

}  // namespace poprange
