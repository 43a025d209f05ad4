// F12: the picture on screen as a PNG in <user folder>/screenshots, named by
// the time it was taken. Says on standard error where it went.
#pragma once

#include <filesystem>

#include "platform/picture.hpp"

namespace poprange::sdl {

void SaveScreenshot(const std::filesystem::path& userFolder, const Picture& picture);

}  // namespace poprange::sdl
