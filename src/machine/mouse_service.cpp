#include "machine/mouse_service.hpp"

namespace poprange {

void MouseCall(Machine& machine, MouseRegisters& regs) {
  switch (regs.ax) {
    case 0: {
      const MouseReset reset = machine.ResetMouse();
      regs.ax = reset.present ? int16_t{-1} : int16_t{0};
      regs.bx = reset.buttons;
      break;
    }
    case 3: {
      const MouseReading m = machine.ReadMouse();
      regs.bx = static_cast<int16_t>((m.left ? 1 : 0) | (m.right ? 2 : 0));
      regs.cx = m.x;
      regs.dx = m.y;
      break;
    }
    default:
      break;  // the game calls no other function
  }
}

void StartMouse(Machine& machine) {
  // The reset's answer (driver present, button count) changes nothing.
  MouseRegisters regs;
  MouseCall(machine, regs);
}

}  // namespace poprange
