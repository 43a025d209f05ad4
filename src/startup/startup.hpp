// Start-up: theme name, the sheet check, cutting the sheet, the backdrop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/console.hpp"
#include "game/context.hpp"

namespace poprange {

// A theme's sheet found in a data folder and read once: start-up plots these
// bytes, and a recording names them by their digest.
struct ThemeSheet {
  std::string theme;                          // the theme's name (ReadThemeName)
  std::filesystem::path dataDir;              // holds gfx/ and, where it can be written, high/
  std::optional<std::filesystem::path> path;  // nullopt when the name cannot name a file there
  bool found = false;                         // the file is there and not empty (CheckSheet)
  std::vector<uint8_t> bytes;                 // the whole file, when found and read
  std::string unread;                         // why a found file was not read; empty when read
};

// Finds themeName's sheet in dataDir (SheetPath) and reads it.
ThemeSheet FindThemeSheet(const std::filesystem::path& dataDir, const std::string& themeName);

struct StartSettings {
  std::optional<uint32_t> seed;  // none: seeded from the clock
  const ThemeSheet& sheet;
  // What standard error adds to the missing-sheet message for a theme: where
  // the game looked and what it found there. Nothing when not set.
  std::function<std::vector<std::string>(const std::string& themeName)> missingSheetNotes;
  // The same for the window, under the message: the themes there are and
  // how to start one, for a player who started the game from a menu and
  // sees no console.
  std::function<std::vector<std::string>(const std::string& themeName)> missingSheetHelp;
};

// Why start-up ended the program before the game.
struct StartEnd {
  int status = kExitFailed;  // a missing or unusable sheet
  Flow flow = Flow::Go;
};

// Start-up in two steps, so that the program can check what it must before
// the loading screen: OpenTheme from the mouse reset to the sheet in
// offScreen, LoadTheme from "Loading....." to the composed backdrop. Each
// gives nothing when start-up may go on.
Task<std::optional<StartEnd>> OpenTheme(Context& ctx, const StartSettings& settings);
Task<std::optional<StartEnd>> LoadTheme(Context& ctx);
// Both steps.
Task<std::optional<StartEnd>> StartProgram(Context& ctx, const StartSettings& settings);

// The data folder's gfx/, matched without regard to case.
std::filesystem::path SheetsFolder(const std::filesystem::path& dataDir);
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
// What CheckSheet found instead, to follow "The file NAME.bmp ":
// "doesn't exist.", "is empty.", "is a folder, not a picture." or, behind a
// folder that cannot be opened, "cannot be read (permission denied)."
std::string NoSheetReason(const std::optional<std::filesystem::path>& path);
// Switches to 640 x 480, centres the message and under it each line of the
// advice, writes them and the notes to standard error, shows the help
// under them after a blank row (the window only: the notes say it on
// standard error) and waits for a key. The caller ends the program with
// status 1.
Task<Flow> ReportSheetProblem(Machine& machine, std::string message, std::string advice = {},
                              std::vector<std::string> notes = {}, std::vector<std::string> help = {});

void ReadTextColour(Context& ctx);
void CutSheet(Context& ctx);
void ComposeBackdrop(Context& ctx);

}  // namespace poprange
