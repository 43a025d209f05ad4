// Typed-out text, a centred line and the tenths wait.
#pragma once

#include <string_view>

#include "game/context.hpp"

namespace poprange {

// Centres on an 80-column row; a text too long to centre starts at column 1.
void PrintCentred(Context& ctx, std::string_view text);
// Busy-waits n tenths of a second on the game's clock.
void WaitTenths(Context& ctx, double n);
// Letter by letter from column 1 of the cursor's row, a pause after each.
void TypeText(Context& ctx, std::string_view text, double n);

}  // namespace poprange
