// The browser port: frames on the page's canvas, input from its events
// (html5.h), the clock from the browser's local time, the beep through
// WebAudio and the user folder in the browser's storage (IDBFS, mounted by
// the page). It never waits: the page's host takes the run's turns in the
// browser's animation frames (app/main.cpp). docs/web.md tells the rest.
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace poprange {

std::unique_ptr<Platform> CreateWebPlatform();

}  // namespace poprange
