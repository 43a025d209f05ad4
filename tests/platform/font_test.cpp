#include "platform/font.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace poprange {
namespace {

bool Blank(const std::array<uint8_t, 8>& g) {
  for (const uint8_t row : g)
    if (row != 0) return false;
  return true;
}

// The PC's 256 characters: blank only where the PC showed nothing (byte 0,
// the space and the other space at 255), and no two others alike.
TEST(Font, EveryByteHasAGlyphOfItsOwn) {
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0 || c == ' ' || c == 255;
    EXPECT_EQ(Blank(Glyph(static_cast<unsigned char>(c))), blank) << "byte " << c;
  }
  for (int a = 1; a < 255; ++a)
    for (int b = a + 1; b < 255; ++b)
      EXPECT_NE(Glyph(static_cast<unsigned char>(a)), Glyph(static_cast<unsigned char>(b)))
          << "bytes " << a << " and " << b;
}

TEST(Font, AnAccentedLetterIsItsLetterUnderItsMark) {
  // u and u with a diaeresis (byte 0x81) share the letter's rows.
  for (std::size_t y = 2; y < 8; ++y) EXPECT_EQ(Glyph(0x81)[y], Glyph('u')[y]) << "row " << y;
  EXPECT_NE(Glyph(0x81)[0], 0);
}

}  // namespace
}  // namespace poprange
