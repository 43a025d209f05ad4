// An integer as the old game's BASIC prints it, on the screen and into the
// table's file alike: " 150 ", "-30 ".
#pragma once

#include <string>

namespace poprange {

// One sign character (a blank for 0 and above, "-" below), the digits
// without leading zeros, one trailing blank.
std::string IntegerText(int value);

}  // namespace poprange
