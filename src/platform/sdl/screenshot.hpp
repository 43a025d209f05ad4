// F12: the picture on screen as a PNG in <user folder>/screenshots, named by
// the time it was taken, and beside it, when the window shows it larger, the
// same at the window's scale, to share as seen. Says on standard error where
// it went, and returns the same words for the window to show.
#pragma once

#include <filesystem>
#include <string>

#include "platform/picture.hpp"

namespace poprange::sdl {

std::string SaveScreenshot(const std::filesystem::path& userFolder, const Picture& picture, int scale);

}  // namespace poprange::sdl
