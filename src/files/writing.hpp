// What the room's writers (the replacements, the file sets, the locks) are
// built on: the temporaries and the plain descriptor calls, the disk's
// reasons, paths as text, and the system's descriptor headers. The files
// room's own.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "files/temporary.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace poprange::files_internal {

// A path as the messages name it.
inline std::string Quoted(const std::filesystem::path& p) { return PathText(p); }

}  // namespace poprange::files_internal
