// The mouse driver: its reset (function 0) and its reading (function 3), as
// values. The registers they answer in belong to the mouse service
// (mouse_service.hpp), which speaks them for the rules.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/mouse_reading.hpp"

namespace poprange {

// The reset's answer: a driver is there, with its buttons.
struct MouseReset {
  bool present = true;
  int16_t buttons = 2;
};

class MouseDriver {
 public:
  MouseReset Reset() const { return {}; }
  // The buttons and the position (x 0..639, y 0..199); a device past the
  // edge is held to it, whatever it reports.
  static MouseReading Read(MouseReading m) {
    m.x = std::clamp<int16_t>(m.x, 0, kMouseMaxX);
    m.y = std::clamp<int16_t>(m.y, 0, kMouseMaxY);
    return m;
  }
};

}  // namespace poprange
