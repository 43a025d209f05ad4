// What the disk says about a path: why it refused, where a link points,
// whether a file changed, whether a folder takes new files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace poprange {

// A system error number worded for the player: the disk full, read-only,
// permission denied, the name too long, else the system's own text.
std::string ReasonFor(int error);

// The file path names once symbolic links are followed: path itself when it
// is no link; for a link to nothing, the file the link would make.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

// What shows that a file changed without reading it: its size and when it
// was last written.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};
// nullopt when there is no plain file at path.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// Whether this user may make a new file in dir, found by making one and
// removing it again; nothing stays behind, and nothing is made through a
// link.
bool FolderTakesFiles(const std::filesystem::path& dir);
// The same, as the reason it does not ("permission denied"); empty when it does.
std::string WhyFolderTakesNoFiles(const std::filesystem::path& dir);

// A file opened to read, or opened to write (nothing written, for a probe).
// Windows refuses every open of a file that another program is replacing,
// for a moment: there each tries again for a while, as long as the file is
// there. Either stream may come back not open.
std::ifstream OpenToRead(const std::filesystem::path& path);
std::ofstream OpenToAppend(const std::filesystem::path& path);

}  // namespace poprange
