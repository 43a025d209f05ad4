// --import FILE: the tables of an archive of high/ (the page's Export)
// merged into this machine's, theme by theme.
#pragma once

#include <filesystem>

#include "app/options.hpp"

namespace poprange {

// The program's status: 0 when every table took the archive's rows, 1 when
// one could not, 2 when the archive is refused (nothing changed then).
// userFolder: where the game keeps per-user tables on this machine.
int RunImport(const Options& options, const std::filesystem::path& userFolder);

}  // namespace poprange
