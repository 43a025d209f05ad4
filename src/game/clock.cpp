#include "game/context.hpp"

namespace poprange {

double ReadClock(Context& ctx) {
  const float now = ctx.platform.Clock();
  // A reading far below the last one means midnight has passed.
  if (ctx.lastClockReading >= 0 && now + 43200.0f < ctx.lastClockReading) ctx.clockDays += 86400.0;
  ctx.lastClockReading = now;
  return ctx.clockDays + static_cast<double>(now);
}

}  // namespace poprange
