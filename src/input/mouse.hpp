// The mouse service over the platform's driver calls (functions 0 and 3).
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace poprange {

void MouseCall(Platform& platform, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
// Buttons -1 when down, else 0; x 0..639, y 0..199 as the driver gives them.
void ReadMouse(Platform& platform, int16_t& leftButton, int16_t& rightButton, int16_t& x, int16_t& y);
void StartMouse(Platform& platform);

}  // namespace poprange
