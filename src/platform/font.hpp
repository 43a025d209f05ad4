// The one 8 x 8 font, printable ASCII: the text screen's, and the ports'
// notices.
#pragma once

#include <array>
#include <cstdint>

namespace poprange {

// Row bytes top to bottom, bit 7 the leftmost pixel. Characters outside
// 32..126 give the glyph of '?'.
const std::array<uint8_t, 8>& Glyph(unsigned char c);

}  // namespace poprange
