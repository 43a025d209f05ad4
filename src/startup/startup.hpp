// Start-up: theme name, the sheet check, cutting the sheet, the backdrop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/context.hpp"

namespace poprange {

// Leading blanks skipped, a-z upper-cased, trailing blanks cut.
std::string ReadThemeName(std::string_view commandLine);
// The sheet file for a theme inside dataDir/gfx, matched without regard to
// case: NAME.bmp, or NAME.png when there is no BMP (the BMP path when there
// is neither); nullopt when the name cannot name a file there (/, \, NUL).
std::optional<std::filesystem::path> SheetPath(const std::filesystem::path& dataDir, const std::string& themeName);
// "NAME.png" for a PNG sheet, "NAME.bmp" otherwise, as messages name it.
std::string SheetFileName(const std::string& themeName, const std::optional<std::filesystem::path>& sheet);
// True when the file exists and is not empty; creates nothing.
bool CheckSheet(const std::optional<std::filesystem::path>& path);
// Switches to 640 x 480, centres the message and under it each line of the
// advice, writes them to standard error and waits for a key. The caller ends
// the program with status 1.
void ReportSheetProblem(Context& ctx, const std::string& message, std::string_view advice = {});

void ReadTextColour(Context& ctx);
void CutSheet(Context& ctx);
void ComposeBackdrop(Context& ctx);

}  // namespace poprange
