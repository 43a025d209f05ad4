// Messages for the player on standard error.
#pragma once

#include <string_view>

namespace poprange {

// Writes one line; control characters (a theme name, a path, a script line may
// hold them) show as \xNN instead of reaching the terminal as commands.
void WriteErrorLine(std::string_view message);

}  // namespace poprange
