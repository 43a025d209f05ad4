// Messages for the player on standard error.
#pragma once

#include <string_view>

namespace poprange {

// What the program tells whoever started it.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,     // a sheet or table the game cannot use, a file not written, a recording refused
  kExitBadInput = 2,   // the command line, a script or recording that cannot be read, an output that cannot be written
  kExitNoKeyLeft = 3,  // a script with no key left for a wait
};

// Writes one line; control characters (a theme name, a path, a script line may
// hold them) show as \xNN instead of reaching the terminal as commands.
void WriteErrorLine(std::string_view message);

}  // namespace poprange
