/*
 * Puts the sign first, then the magnitude, so 0 gives " 0 ".
 */
#include "facts/integer_text.hpp"

namespace poprange {

std::string IntegerText(int value) {
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -static_cast<long>(value) : static_cast<long>(value));
  text += ' ';
  return text;
}

}  // namespace poprange
