// F12: the picture on screen as a PNG in <user folder>/screenshots, named by
// the time it was taken. Says on standard error where it went, and returns
// the same words for the window to show.
#pragma once

#include <filesystem>
#include <string>

#include "platform/picture.hpp"

namespace poprange::sdl {

std::string SaveScreenshot(const std::filesystem::path& userFolder, const Picture& picture);

}  // namespace poprange::sdl
