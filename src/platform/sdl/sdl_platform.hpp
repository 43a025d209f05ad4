// The desktop port. This header names no SDL type, so main() can include it.
//
// Keys: F11 or Alt+Enter switch full screen, F12 saves a screenshot into
// <UserFolder()>/screenshots. With timingLog (POPRANGE_SDL_TIMING in the
// environment) the port says which way the picture takes to the screen (the
// machine reports the frames' timing).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "platform/window_settings.hpp"

namespace poprange {

// Opens the window; on failure returns null and says why in error.
std::unique_ptr<Platform> CreateSdlPlatform(const WindowSettings& settings, std::string& error);

}  // namespace poprange
