// Messages for the player on standard error.
#pragma once

#include <string>
#include <string_view>

namespace poprange {

// What the program tells whoever started it.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,     // a sheet or table the game cannot use, a file not written, a recording refused
  kExitBadInput = 2,   // the command line, a script or recording that cannot be read, an output that cannot be written
  kExitNoKeyLeft = 3,  // a script with no key left for a wait
};

// The text with each control character (a theme name, a path, a script line
// may hold them) as \xNN, so that none reaches a terminal as a command.
std::string Printable(std::string_view text);

// Writes one line, Printable.
void WriteErrorLine(std::string_view message);

}  // namespace poprange
