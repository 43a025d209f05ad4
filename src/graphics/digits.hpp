// Numbers drawn with the sheet's own digit pictures.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/image.hpp"

namespace poprange {

// Character k (from 1) lands at x + 9k; anything but 0-9 draws the 0.
void DrawDigits(ConstBankRef digitBank, Canvas target, std::string_view text, int16_t x, int16_t y);

}  // namespace poprange
