#include "platform/font.hpp"

namespace poprange {

// Placeholder until the drawn font lands: a hollow box for every character.
const std::array<uint8_t, 8>& Glyph(unsigned char c) {
  static const std::array<uint8_t, 8> box{0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};
  static const std::array<uint8_t, 8> blank{};
  return c == ' ' ? blank : box;
}

}  // namespace poprange
