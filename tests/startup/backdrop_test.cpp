/*
 * Checks how ComposeBackdrop fills the backdrop with ground tiles and decorations, and the
 * countdown it prints meanwhile. Bank slots are filled with one colour each, so a single backdrop
 * pixel tells which slot was drawn there. A copy of the seeded random generator replays the
 * expected draws, which pins their order and their number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/headless/headless_platform.hpp"
#include "startup/startup.hpp"

namespace poprange {
namespace {

// A record starts with two 16-bit words, the width in bits (32 pixels give 256) and the height,
// and the pixels follow from byte 4.
void Solid(BankRef bank, int slot, uint8_t colour, int w = 32, int h = 32) {
  uint16_t* record = bank.Slot(slot);
  record[0] = static_cast<uint16_t>(w * 8);
  record[1] = static_cast<uint16_t>(h);
  for (int i = 0; i < w * h; ++i) reinterpret_cast<uint8_t*>(record)[4 + i] = colour;
}

// The platform is declared first because ctx is built from it. Ground slots 0 to 2 get the colours
// 20 to 22.
struct Fixture {
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(platform);
  Fixture() {
    for (int s = 0; s <= 2; ++s) Solid(ctx->tileBank, s, static_cast<uint8_t>(20 + s));
    ctx->random.Seed(77);
  }
  // Skips the 4-byte header; a row is 320 bytes.
  uint8_t At(int x, int y) const { return ctx->backdrop.Bytes()[4 + 320 * y + x]; }
};

TEST(ComposeBackdrop, TilesGoColumnByColumnThenDecorationsOnTop) {
  Fixture f;
  // Decorations all transparent: only the tiles show, one draw per cell.
  Random copy = f.ctx->random;
  ComposeBackdrop(*f.ctx);
  for (int c = 0; c <= 9; ++c)
    for (int r = 0; r <= 6; ++r) {
      const int slot = copy.Below(3);
      // Looks at the last pixel of the cell. Row 6 would end at 223, so it is held to 199, the
      // bottom of the screen.
      EXPECT_EQ(f.At(32 * c + 31, std::min(32 * r + 31, 199)), 20 + slot) << c << "," << r;
    }
  // Then three draws for each of the 1000 decorations.
  for (int i = 0; i < 3000; ++i) copy.Next();
  // Equal next numbers show that composing took 70 draws for tiles and 3,000 for decorations, no
  // more and no fewer.
  EXPECT_EQ(copy.Next(), f.ctx->random.Next());
}

TEST(ComposeBackdrop, CountsDownInTenLines) {
  Fixture f;
  // The count starts on the cursor's row: row 2 shows ten dots and 10, row 11 one dot and 1.
  f.ctx->machine.text.PlaceCursor(2, 1);
  ComposeBackdrop(*f.ctx);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(f.ctx->machine.text.Row(2 + k),
              std::string(static_cast<std::size_t>(10 - k), '.') + std::to_string(10 - k));
  EXPECT_EQ(f.ctx->machine.text.Row(12), "");
}

TEST(ComposeBackdrop, DecorationsCoverTheGroundAndReachEveryEdge) {
  Fixture f;
  for (int s = 3; s <= 5; ++s) Solid(f.ctx->tileBank, s, static_cast<uint8_t>(50 + s));
  ComposeBackdrop(*f.ctx);
  // A thousand opaque 32 x 32 decorations leave no ground in sight, corners included.
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}}) {
    // Decorations are coloured 53 to 55, so a value of 20 to 22 would be bare ground.
    const uint8_t v = f.At(x, y);
    EXPECT_TRUE(v >= 53 && v <= 55) << x << "," << y << " holds " << int{v};
  }
}

}  // namespace
}  // namespace poprange
