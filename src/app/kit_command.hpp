// --make-template FILE and --check-theme FILE: the theme kit from the command
// line, before any window opens.
#pragma once

#include <cstdio>
#include <optional>

#include "app/options.hpp"

namespace poprange {

// Both may be given: the template is written first. Nothing when neither is
// asked for; otherwise the exit status: kExitOk written, or usable with no
// finding; kExitFailed usable with findings; kExitBadInput not written or not
// usable.
std::optional<int> RunThemeKit(const Options& options, std::FILE* out = stdout);

}  // namespace poprange
