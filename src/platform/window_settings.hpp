// How a window opens, as the run's plan says, for the port that opens one.
#pragma once

#include <cstdint>

namespace poprange {

// How the window's picture reaches the screen (--renderer): whichever suits
// the machine (straight into the window's own pixels where its GL is a
// software rasteriser), through the GPU, or straight into the pixels.
enum class Presenter : uint8_t { Auto, Gpu, Surface };

struct WindowSettings {
  int scale = 0;            // 0: the largest integer scale that fits the screen
  bool fullscreen = false;  // desktop full screen from the start
  bool aspect = false;      // 320 x 200 shown at 4:3
  Presenter presenter = Presenter::Auto;
  double sensitivity = 1;      // the stick's speed, and the relative mouse's
  bool relativeMouse = false;  // the pointer held in the window, read as movement
  bool timingLog = false;      // POPRANGE_SDL_TIMING: the pace and the way to the screen, on standard error
};

}  // namespace poprange
