/*
 * Passes four register values to the driver and copies its answers back over the caller's
 * variables.
 */
#include "input/mouse.hpp"

namespace poprange {

void MouseCall(MouseDriver& driver, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  MouseRegisters regs{ax, bx, cx, dx};
  driver.Call(regs);
  ax = regs.ax;
  bx = regs.bx;
  cx = regs.cx;
  dx = regs.dx;
}

MouseReading ReadMouse(MouseDriver& driver) {
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(driver, ax, bx, cx, dx);
  // Bits 0 and 1 of bx are separate buttons: bx = 2 gives false, then true.
  return MouseReading{cx, dx, (bx & 1) != 0, (bx & 2) != 0};
}

void StartMouse(MouseDriver& driver) {
  // The reset's answer (driver present, button count) changes nothing.
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  MouseCall(driver, ax, bx, cx, dx);
}

}  // namespace poprange
