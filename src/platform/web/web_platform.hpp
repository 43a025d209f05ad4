// The browser port: frames on the page's canvas, input from its events
// (html5.h), the clock from the browser's local time, the beep through
// WebAudio and the user folder in the browser's storage (IDBFS, mounted by
// the page). Built with ASYNCIFY, so every wait sleeps and gives the browser
// its turn; nothing of the game changes for it. docs/web.md tells the rest.
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace poprange {

struct WebOptions {
  int fps = 30;  // 0: no pace, one turn for the browser a frame
};

std::unique_ptr<Platform> CreateWebPlatform(const WebOptions& options);

}  // namespace poprange
