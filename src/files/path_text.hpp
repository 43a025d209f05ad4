// Paths from and to the UTF-8 the program keeps every text in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace poprange {

// A path made from a plain string takes the ANSI code page on Windows, and
// its string() gives that back: names such as C:\Users\Jürgen need these.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

}  // namespace poprange
