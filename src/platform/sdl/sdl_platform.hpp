// The desktop port. This header names no SDL type, so main() can include it.
//
// Keys: F11 or Alt+Enter switch full screen, F12 saves a screenshot into
// <UserFolder()>/screenshots. With timingLog (POPRANGE_SDL_TIMING in the
// environment) the port says which way the picture takes to the screen (the
// machine reports the frames' timing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace poprange {

struct SdlOptions {
  int scale = 0;            // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;  // desktop full screen from the start
  bool aspect = false;      // show 320 x 200 at 4:3
  // How the picture reaches the window: through the GPU, straight into the
  // window's pixels, or whichever suits the machine (surface where its GL
  // is a software rasteriser).
  enum class Presenter : uint8_t { Auto, Gpu, Surface } presenter = Presenter::Auto;
  double sensitivity = 1;      // the stick's speed, and the relative mouse's
  bool relativeMouse = false;  // the pointer held in the window, read as movement
  std::string title = "poprange";
  bool timingLog = false;  // the frame intervals and the way to the screen, on standard error
};

// Opens the window; on failure returns null and says why in error.
std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error);

}  // namespace poprange
