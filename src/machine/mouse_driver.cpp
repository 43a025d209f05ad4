#include "machine/mouse_driver.hpp"

#include <algorithm>

#include "platform/platform.hpp"

namespace poprange {

MouseReading MouseDriver::Read() {
  MouseReading m = port_.ReadPointer();
  // The driver keeps its range whatever a port reports.
  m.x = std::clamp<int16_t>(m.x, 0, 639);
  m.y = std::clamp<int16_t>(m.y, 0, 199);
  return m;
}

}  // namespace poprange
