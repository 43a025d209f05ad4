// The mouse service over the driver's interrupt calls (functions 0 and 3).
#pragma once

#include <cstdint>

#include "machine/mouse_driver.hpp"

namespace poprange {

void MouseCall(MouseDriver& driver, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
// Function 3: the buttons and the position (x 0..639, y 0..199) as the driver
// gives them.
MouseReading ReadMouse(MouseDriver& driver);
// Function 0, once at start-up.
void StartMouse(MouseDriver& driver);

}  // namespace poprange
