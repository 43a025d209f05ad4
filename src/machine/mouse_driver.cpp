#include "machine/mouse_driver.hpp"

#include <algorithm>

#include "platform/platform.hpp"

namespace poprange {

MouseReading MouseDriver::Read() {
  MouseReading m = port_.ReadPointer();
  // The driver keeps its range whatever a port reports.
  m.x = std::clamp<int16_t>(m.x, 0, kMouseMaxX);
  m.y = std::clamp<int16_t>(m.y, 0, kMouseMaxY);
  return m;
}

}  // namespace poprange
