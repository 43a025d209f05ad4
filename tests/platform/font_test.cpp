/*
 * Checks that the font gives each printable ASCII character its own 8-byte glyph, and other codes
 * the question mark's.
 */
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

TEST(Font, SpaceIsBlankAndEveryOtherPrintableHasInk) {
  EXPECT_TRUE(Blank(Glyph(' ')));
  for (int c = 33; c <= 126; ++c) EXPECT_FALSE(Blank(Glyph(static_cast<unsigned char>(c)))) << "character " << c;
}

TEST(Font, PrintableGlyphsAreAllDifferent) {
  // Starts at 32, so the space is compared as well; b starts above a, so each pair is met once.
  for (int a = 32; a <= 126; ++a)
    for (int b = a + 1; b <= 126; ++b)
      EXPECT_NE(Glyph(static_cast<unsigned char>(a)), Glyph(static_cast<unsigned char>(b)))
          << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b) << "'";
}

TEST(Font, NonPrintablesShowTheQuestionMark) {
  // Compares addresses, so the very same glyph must be returned, not a copy with equal rows.
  for (const int c : {0, 9, 10, 31, 127, 128, 200, 255})
    EXPECT_EQ(&Glyph(static_cast<unsigned char>(c)), &Glyph('?')) << "character " << c;
}

}  // namespace
}  // namespace poprange
