// The one 8 x 8 font, the PC's 256 characters (code page 437): the text
// screen's, and the ports' notices.
#pragma once

#include <array>
#include <cstdint>

namespace poprange {

// Row bytes top to bottom, bit 7 the leftmost pixel, of the glyph the PC's
// screen showed for byte c (platform/pc_text.hpp names its character);
// byte 0 is blank.
const std::array<uint8_t, 8>& Glyph(unsigned char c);

}  // namespace poprange
