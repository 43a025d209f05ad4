/*
 * Draws text one digit picture at a time, the digit's value choosing the bank slot.
 */
#include "graphics/digits.hpp"

#include "graphics/drawing.hpp"

namespace poprange {

void DrawDigits(ConstBankRef digitBank, Canvas target, std::string_view text, int16_t x, int16_t y) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    const char c = text[k - 1];
    const int d = (c >= '0' && c <= '9') ? c - '0' : 0;
    // With x 100 the first character lands at 109.
    DrawImage(digitBank, d, target, static_cast<int16_t>(x + kDigitAdvance * static_cast<int>(k)), y, 0);
  }
}

}  // namespace poprange
