// The desktop backend. This header names no SDL type, so main() can include it.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace poprange {

struct SdlOptions {
  int scale = 0;            // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;
  bool aspect = false;      // show 320 x 200 at 4:3
  int fps = 30;             // 0: unpaced
  std::string title = "poprange";
};

// Opens the window; on failure returns null and says why in error.
std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error);

}  // namespace poprange
