#include "input/mouse.hpp"

namespace poprange {

void MouseCall(Platform& platform, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  MouseRegisters regs{ax, bx, cx, dx};
  platform.MouseCall(regs);
  ax = regs.ax;
  bx = regs.bx;
  cx = regs.cx;
  dx = regs.dx;
}

void ReadMouse(Platform& platform, int16_t& leftButton, int16_t& rightButton, int16_t& x, int16_t& y) {
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(platform, ax, bx, cx, dx);
  leftButton = (bx & 1) ? -1 : 0;
  rightButton = (bx & 2) ? -1 : 0;
  x = cx;
  y = dx;
}

void StartMouse(Platform& platform) {
  // The reset's answer (driver present, button count) changes nothing.
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  MouseCall(platform, ax, bx, cx, dx);
}

}  // namespace poprange
