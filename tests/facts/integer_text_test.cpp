/*
 * Checks that IntegerText puts a blank or a minus before the digits and one blank after them, down
 * to -32768, the least 16-bit value.
 */
#include "facts/integer_text.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

TEST(IntegerText, IntegersHaveASignPlaceAndATrailingBlank) {
  EXPECT_EQ(IntegerText(0), " 0 ");
  EXPECT_EQ(IntegerText(150), " 150 ");
  EXPECT_EQ(IntegerText(-30), "-30 ");
  EXPECT_EQ(IntegerText(-32768), "-32768 ");
}

}  // namespace
}  // namespace poprange
