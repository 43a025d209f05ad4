// Numbers drawn with the sheet's own digit pictures.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/image.hpp"

namespace poprange {

// From one digit to the next, on the sheet and on the screen.
inline constexpr int kDigitAdvance = 9;

// Character k (from 1) lands at x + kDigitAdvance k; anything but 0-9 draws
// the 0.
void DrawDigits(ConstBankRef digitBank, Canvas target, std::string_view text, int16_t x, int16_t y);

}  // namespace poprange
