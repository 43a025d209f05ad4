// The mouse service: the driver's interrupt calls in the registers the rules
// speak them in. Function 0 resets the driver; function 3 reads it.
#pragma once

#include <cstdint>

#include "machine/machine.hpp"

namespace poprange {

struct MouseRegisters {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Function 0: AX -1 (a driver is there), BX 2 buttons. Function 3: BX the
// button bits (1 left, 2 right), CX x 0..639, DX y 0..199. Other functions
// change nothing.
void MouseCall(Machine& machine, MouseRegisters& regs);
// Function 0, once at start-up.
void StartMouse(Machine& machine);

}  // namespace poprange
