#pragma once

#include "game/context.hpp"

namespace poprange {

// Everything to 0, then the settings and start values.
void InitGameState(Context& ctx);

}  // namespace poprange
