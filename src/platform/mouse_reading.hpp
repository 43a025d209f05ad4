// The one reading of the mouse the game knows, in the driver's units.
#pragma once

#include <cstdint>

namespace poprange {

struct MouseReading {
  int16_t x = 0;  // 0..639: two units per pixel across in the 320 x 200 mode
  int16_t y = 0;  // 0..199
  bool left = false, right = false;

  friend bool operator==(const MouseReading&, const MouseReading&) = default;
};

}  // namespace poprange
