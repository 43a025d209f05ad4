// The picture written straight into a window's pixels: whole multiples as
// blocks, the 4:3 view's rows mixed only where two source rows meet, the
// borders black and the picture's own pixels left alone.
#include "platform/surface_scale.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace poprange {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

struct Canvas {
  int w, h;
  std::vector<uint32_t> pixels;
  Canvas(int width, int height) : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, 0x12345678u) {}
  PixelTarget Target() { return {pixels.data(), w, w, h}; }
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

// A 4 x 3 picture whose index is its position, and a table that makes each
// index a grey of its own.
struct Small {
  std::array<uint8_t, 12> indices{};
  Palette palette{};
  std::array<uint32_t, 256> lut{};
  Small() {
    for (int i = 0; i < 12; ++i) indices[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x101010);
  }
  Picture Pic() const { return {indices.data(), 4, 3, &palette}; }
};

TEST(SurfaceScale, AWholeMultipleRepeatsEveryPixelAsABlock) {
  const Small s;
  for (int k : {1, 2, 3}) {
    Canvas c(4 * k + 6, 3 * k + 4);
    const PictureRect r{3, 2, 4 * k, 3 * k};
    DrawScaled(s.Pic(), s.lut.data(), c.Target(), r, 0);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        ASSERT_EQ(c.At(r.x + x, r.y + y), s.lut[(y / k) * 4 + x / k]) << "scale " << k << " at " << x << "," << y;
    EXPECT_EQ(c.At(0, 0), 0x12345678u) << "nothing drawn outside the picture's place";
  }
}

TEST(SurfaceScale, StretchedRowsMixOnlyWhereTwoSourceRowsMeet) {
  const Small s;
  // 3 rows, enlarged twice to 6, stretched to 8: the 4:3 view's 5:6 in small.
  Canvas c(8, 8);
  DrawScaled(s.Pic(), s.lut.data(), c.Target(), {0, 0, 8, 8}, 2);
  const auto grey = [&](int x, int y) { return c.At(x, y) & 0xFF; };
  EXPECT_EQ(c.At(0, 0), s.lut[0]) << "the first row is the first source row";
  EXPECT_EQ(c.At(0, 7), s.lut[8]) << "the last row is the last source row";
  for (int y = 1; y < 8; ++y) EXPECT_GE(grey(0, y), grey(0, y - 1)) << "rows never step back";
  int mixed = 0;
  for (int y = 0; y < 8; ++y)
    if (grey(0, y) != 0 && grey(0, y) != 0x40 && grey(0, y) != 0x80) ++mixed;
  EXPECT_GT(mixed, 0);
  EXPECT_LE(mixed, 4) << "a row inside one source row is that row, unmixed";
  for (int y = 0; y < 8; ++y) EXPECT_EQ(c.At(1, y), c.At(0, y)) << "columns stay sharp: two for each pixel";
}

TEST(SurfaceScale, ThePicturesBordersAreBlackAndItsOwnPixelsUntouched) {
  Canvas c(10, 6);
  const PictureRect r{2, 1, 5, 3};
  ClearAround(c.Target(), r);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      EXPECT_EQ(c.At(x, y), inside ? 0x12345678u : kBlack) << x << "," << y;
    }
  ClearAround(c.Target(), {});
  EXPECT_EQ(c.At(4, 2), kBlack) << "no picture: all of it black";
}

}  // namespace
}  // namespace poprange
