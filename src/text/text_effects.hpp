// Typed-out text, a centred line and the tenths wait.
#pragma once

#include <string_view>

#include "machine/machine.hpp"

namespace poprange {

// Centres on an 80-column row; a text too long to centre starts at column 1.
void PrintCentred(Machine& machine, std::string_view text);
// Busy-waits n tenths of a second on the machine's clock, serving the port.
Task<Flow> WaitTenths(Machine& machine, double n);
// Letter by letter from column 1 of the cursor's row, a pause after each.
Task<Flow> TypeText(Machine& machine, std::string_view text, double n);

}  // namespace poprange
