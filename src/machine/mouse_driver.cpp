#include "machine/mouse_driver.hpp"

#include <algorithm>

#include "platform/platform.hpp"

namespace poprange {

void MouseDriver::Call(MouseRegisters& regs) {
  switch (regs.ax) {
    case 0:
      regs.ax = -1;  // a driver is installed
      regs.bx = 2;   // with two buttons
      break;
    case 3: {
      MouseReading m = port_.ReadPointer();
      // The driver keeps its range whatever a port reports.
      m.x = std::clamp<int16_t>(m.x, 0, kMouseMaxX);
      m.y = std::clamp<int16_t>(m.y, 0, kMouseMaxY);
      regs.bx = static_cast<int16_t>((m.left ? 1 : 0) | (m.right ? 2 : 0));
      regs.cx = m.x;
      regs.dx = m.y;
      if (observer_) observer_->OnMouseRead(m);
      break;
    }
    default:
      break;  // the game calls no other function
  }
}

}  // namespace poprange
