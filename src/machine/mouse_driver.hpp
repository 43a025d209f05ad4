// The mouse driver over a port's pointer: its reset (function 0) and its
// reading (function 3), as values. The registers they answer in belong to
// the mouse service (mouse_service.hpp), which speaks them for the rules.
#pragma once

#include <cstdint>

#include "platform/mouse_reading.hpp"

namespace poprange {

class Platform;

// The reset's answer: a driver is there, with its buttons.
struct MouseReset {
  bool present = true;
  int16_t buttons = 2;
};

class MouseDriver {
 public:
  explicit MouseDriver(Platform& port) : port_(port) {}
  MouseReset Reset() const { return {}; }
  // The buttons and the position (x 0..639, y 0..199); a port past the edge
  // is held to it.
  MouseReading Read();

 private:
  Platform& port_;
};

}  // namespace poprange
