// The one reading of the mouse the game knows, in the driver's units.
#pragma once

#include <cstdint>

namespace poprange {

// The driver's range over the 320 x 200 screen: two units per pixel across.
inline constexpr int16_t kMouseMaxX = 639;
inline constexpr int16_t kMouseMaxY = 199;

struct MouseReading {
  int16_t x = 0;  // 0..kMouseMaxX
  int16_t y = 0;  // 0..kMouseMaxY
  bool left = false, right = false;

  friend bool operator==(const MouseReading&, const MouseReading&) = default;
};

}  // namespace poprange
