// F12: the picture on screen as a PNG in <folder>/screenshots, named by the
// time it was taken, and beside it, when the window shows it larger, the
// same at the window's scale, to share as seen. Says on standard error where
// it went, and returns the same words for the window to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace poprange {

// rgb holds width x height pixels of 3 bytes, top row first; taken is the
// local time of the press. A second shot of the same second gets -2, and so on;
// no folder (the system names no home) takes none.
std::string SaveScreenshot(const std::filesystem::path& folder, const std::tm& taken, std::size_t width,
                           std::size_t height, const uint8_t* rgb, int scale);

}  // namespace poprange
