// Pictures in true colour as the theme kit's converter reads them: each
// layout of BMP that editors write, a PNG in colour, and files cut short.
#include "graphics/colour_picture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "files/png.hpp"

namespace poprange {
namespace {

struct Bmp {
  int bits = 24;
  uint32_t header = 40, compression = 0;
  // Red, green, blue[, alpha] where given, 0 where not. An array: a vector
  // here draws MinGW's GCC into warning of it in every designated case.
  std::array<uint32_t, 4> masks{};
  bool topDown = false;
};

// Writes the low byte first into storage that must already be long enough. With 3 bytes, 0x123456
// becomes 56 34 12, which is the blue, green, red order of a 24-bit pixel.
void Put(std::vector<uint8_t>& f, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 3 x 2 picture of the given pixel values, top row first.
std::vector<uint8_t> Encode(const Bmp& b, const std::vector<uint32_t>& values) {
  const std::size_t stride = (3 * static_cast<std::size_t>(b.bits) / 8 + 3) / 4 * 4;
  // Bit fields after a 40-byte header; inside a longer one.
  const std::size_t masksAfter = b.header == 40 && b.compression == 3 ? 12 : 0;
  const std::size_t offset = 14 + b.header + masksAfter;
  std::vector<uint8_t> f(offset + 2 * stride, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put(f, 10, static_cast<uint32_t>(offset), 4);
  Put(f, 14, b.header, 4);
  Put(f, 18, 3, 4);
  Put(f, 22, b.topDown ? static_cast<uint32_t>(-2) : 2u, 4);
  Put(f, 26, 1, 2);
  Put(f, 28, static_cast<uint32_t>(b.bits), 2);
  Put(f, 30, b.compression, 4);
  for (std::size_t i = 0; i < b.masks.size(); ++i)
    if (b.masks[i] != 0) Put(f, 54 + 4 * i, b.masks[i], 4);
  for (int row = 0; row < 2; ++row) {
    const int y = b.topDown ? row : 1 - row;
    for (int x = 0; x < 3; ++x)
      Put(f, offset + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x * b.bits / 8),
          values[static_cast<std::size_t>(y * 3 + x)], b.bits / 8);
  }
  return f;
}

TEST(ColourPicture, ReadsTheBmpsEditorsWriteInTrueColour) {
  const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x123456};
  const std::vector<uint8_t> want = {255, 0, 0, 255, 0,   255, 0,   255, 0,    0,    255,  255,
                                     0,   0, 0, 255, 255, 255, 255, 255, 0x12, 0x34, 0x56, 255};
  std::vector<uint32_t> argb = rgb;
  // Every pixel opaque but the second.
  for (std::size_t i = 0; i < argb.size(); ++i)
    if (i != 1) argb[i] |= 0xFF000000u;
  std::vector<uint8_t> seeThrough = want;
  // Byte 7 is 4 * 1 + 3, the alpha of the second pixel, the one left without its top byte above.
  seeThrough[7] = 0;
  // 5 bits a channel: 0x7C00 is full red, 0x001F full blue.
  const std::vector<uint32_t> five = {0x7C00, 0x03E0, 0x001F, 0, 0x7FFF, 0x7C1F};
  // Full 5-bit channels must widen to 255, not to 31 * 8 = 248. The last value, 0x7C1F, has red
  // and blue full and green empty, so it reads as 255, 0, 255.
  const std::vector<uint8_t> fiveWant = {255, 0, 0, 255, 0,   255, 0,   255, 0,   0, 255, 255,
                                         0,   0, 0, 255, 255, 255, 255, 255, 255, 0, 255, 255};
  const struct {
    const char* what;
    Bmp layout;
    std::vector<uint32_t> values;
    std::vector<uint8_t> rgba;
    bool seeThrough = false;
  } cases[] = {
      {"24 bits, bottom row first", {}, rgb, want},
      {"24 bits, top row first", {.topDown = true}, rgb, want},
      // Most tools leave a 32-bit BMP's fourth byte 0: opaque all the same.
      {"32 bits, no alpha", {.bits = 32}, rgb, want},
      {"32 bits, bit fields with alpha in a long header",
       {.bits = 32, .header = 124, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}},
       argb,
       seeThrough,
       true},
      {"16 bits, 5 a channel", {.bits = 16}, five, fiveWant},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ColourPicture p = ReadColourPicture(Encode(c.layout, c.values));
    ASSERT_TRUE(p.usable) << p.reason;
    EXPECT_FALSE(p.paletted);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.rgba, c.rgba);
    EXPECT_EQ(p.seeThrough, c.seeThrough);
  }
}

TEST(ColourPicture, ReadsAColourPngAndRefusesWhatIsCutShort) {
  const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
  const ColourPicture png = ReadColourPicture(EncodePng(2, 1, rgb.data()));
  ASSERT_TRUE(png.usable) << png.reason;
  EXPECT_EQ(png.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));

  // The whole file is 54 + 2 * 12 = 78 bytes; dropping 4 cuts into the last stored row while the
  // header still promises both.
  const std::vector<uint8_t> whole = Encode({}, {0, 0, 0, 0, 0, 0});
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  } refused[] = {
      {"pixels cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 4), "is shorter than its header says."},
      {"a long header cut short",
       [] {
         // The header claims 124 bytes, so the pixels would start at 138. The alpha mask lies at
         // bytes 66 to 69, and a cut at 68 leaves half of it.
         std::vector<uint8_t> f = Encode({.bits = 32, .header = 124, .compression = 3}, {0, 0, 0, 0, 0, 0});
         f.resize(68);  // inside its alpha mask
         return f;
       }(),
       "is shorter than its header says."},
      {"a PNG cut short",
       [&] {
         std::vector<uint8_t> f = EncodePng(2, 1, rgb.data());
         // The closing IEND chunk of a PNG takes 12 bytes, so losing 20 also damages the chunk
         // before it.
         f.resize(f.size() - 20);
         return f;
       }(),
       nullptr},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const ColourPicture p = ReadColourPicture(c.file);
    EXPECT_FALSE(p.usable);
    EXPECT_FALSE(p.reason.empty());
    // A null reason asks for some explanation without fixing its wording.
    if (c.reason) {
      EXPECT_EQ(p.reason, c.reason);
    }
  }
}

}  // namespace
}  // namespace poprange
