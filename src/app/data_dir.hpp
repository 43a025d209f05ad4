// Where the game finds its sheets and tables, and what it says when a theme
// is not there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace poprange {

struct DataDirChoice {
  std::filesystem::path dir;
  std::string why;  // how it was chosen, for messages
};

// The folder --data names (given), else the current folder when it has
// gfx/, else the program's own folder when it has gfx/, else share/poprange
// beside the bin/ that holds the program (wherever the install was put or
// moved), else the folder the build was configured to install to.
DataDirChoice ChooseDataDir(const std::filesystem::path& given);
// The two lines that follow the missing-sheet message on standard error:
// the file looked for, and the themes there with one to try; given is
// --data as typed, empty when not given.
std::vector<std::string> MissingSheetNotes(const DataDirChoice& choice, const std::string& given,
                                           const std::string& themeName);
// What the window shows under the missing-sheet message: the themes there
// are, and how to start one (on Windows, the launchers beside the program).
std::vector<std::string> MissingSheetHelp(const DataDirChoice& choice, const std::string& given,
                                          const std::string& themeName);

}  // namespace poprange
