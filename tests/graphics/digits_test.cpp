#include "graphics/digits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace poprange {
namespace {

constexpr uint8_t kGround = 200;

// Digit d's picture: colour 100 + d with a transparent hole at (0, 0) and a
// mark at (7, 7) so that placement is visible to the pixel.
uint8_t DigitPixel(int d, int i, int j) {
  if (i == 0 && j == 0) return 0;
  if (i == 7 && j == 7) return static_cast<uint8_t>(150 + d);
  return static_cast<uint8_t>(100 + d);
}

class DigitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int d = 0; d < 10; ++d) {
      digitBank.words[34 * d] = 64;
      digitBank.words[34 * d + 1] = 8;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) digitBank.Bytes()[2 * 34 * d + 4 + 8 * j + i] = DigitPixel(d, i, j);
    }
    std::memset(offScreen->Bytes(), kGround, ScreenImage::ByteSize());
  }
  ImageBank<10, 8, 8> digitBank;
  std::unique_ptr<ScreenImage> offScreen = std::make_unique<ScreenImage>();
};

TEST_F(DigitsTest, EachCharacterDrawsItsDigitNinePixelsOn) {
  struct Case {
    const char* text;
    int16_t x, y;
    std::vector<std::pair<int, int>> drawn;  // digit and left edge, in order
  };
  const Case cases[] = {
      {"150", 10, 20, {{1, 19}, {5, 28}, {0, 37}}},
      {"-30", 10, 20, {{0, 19}, {3, 28}, {0, 37}}},  // the minus sign draws a 0
      {"", 10, 20, {}},
      {"7. a", 0, 0, {{7, 9}, {0, 18}, {0, 27}, {0, 36}}},
      {"98", 300, 195, {{9, 309}, {8, 318}}},  // clipped at the right and the bottom
      {"1", -9, -4, {{1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    std::vector<uint8_t> want(ScreenImage::ByteSize(), kGround);
    for (const auto& [d, left] : c.drawn)
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
          const int x = left + i, y = c.y + j;
          const uint8_t v = DigitPixel(d, i, j);
          if (v != 0 && x >= 0 && x < 320 && y >= 0 && y < 200) want[4 + 320 * y + x] = v;
        }
    DrawDigits(digitBank, *offScreen, c.text, c.x, c.y);
    ASSERT_EQ(std::vector<uint8_t>(offScreen->Bytes(), offScreen->Bytes() + ScreenImage::ByteSize()), want);
  }
}

}  // namespace
}  // namespace poprange
