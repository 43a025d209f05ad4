// The mouse driver's answers to the game's interrupt calls: function 0
// (reset) and function 3 (position and buttons), over a port's pointer.
#pragma once

#include <cstdint>

#include "platform/mouse_reading.hpp"

namespace poprange {

class Platform;

struct MouseRegisters {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

class MouseObserver {
 public:
  // The reading function 3 answered with, as the game got it.
  virtual void OnMouseRead(const MouseReading& reading) = 0;

 protected:
  ~MouseObserver() = default;
};

class MouseDriver {
 public:
  explicit MouseDriver(Platform& port) : port_(port) {}
  // Function 0: AX -1 (a driver is there), BX 2 buttons. Function 3: BX the
  // button bits (1 left, 2 right), CX x 0..639, DX y 0..199. Other
  // functions change nothing.
  void Call(MouseRegisters& regs);
  void SetObserver(MouseObserver* observer) { observer_ = observer; }

 private:
  Platform& port_;
  MouseObserver* observer_ = nullptr;
};

}  // namespace poprange
