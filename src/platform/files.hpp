// The file operations the game needs beyond reading.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace poprange {

// Writes bytes to a temporary beside path (path + ".tmp") and renames it
// over path, so a failure at any point leaves the old file whole. Returns
// an empty string, or what went wrong, worded to follow the file's name.
std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace poprange
