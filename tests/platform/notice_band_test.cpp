// The notice's band: made again only when its words or their lines change,
// its cut start shown as dots, and blended over a screen's pixels within it.
#include "platform/notice_band.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/font.hpp"

namespace poprange {
namespace {

constexpr uint32_t kInk = 0xFFFFF4C0u;

// Whether the band's glyph cell i of line 0 is the glyph of c.
bool CellIs(const NoticeBand& band, const NoticePlace& place, int i, unsigned char c) {
  const int w = NoticeWidth(place.chars);
  const std::array<uint8_t, 8>& glyph = Glyph(c);
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 8; ++gx) {
      const bool inked = band.Pixels()[static_cast<std::size_t>((gy + 2) * w + 4 + i * 8 + gx)] == kInk;
      if (inked != ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0)) return false;
    }
  return true;
}

TEST(NoticeBand, MadeOncePerChangeAndCutWithDots) {
  NoticeBand band;
  EXPECT_TRUE(band.Empty());
  EXPECT_TRUE(band.Set("Replay 2x"));
  EXPECT_FALSE(band.Set("Replay 2x")) << "the same words are no change";
  const PictureRect picture{0, 0, 320, 200};
  const NoticePlace& place = band.Place(picture, 320, 200);
  const uint32_t made = band.Version();
  EXPECT_TRUE(CellIs(band, place, 0, 'R'));
  EXPECT_TRUE(CellIs(band, place, 8, 'x'));
  band.Place(picture, 320, 200);
  EXPECT_EQ(band.Version(), made) << "the same lines are not drawn again";

  // Too long for the output: its end kept, its first three cells dots.
  EXPECT_TRUE(band.Set("/home/player/" + std::string(120, 'x') + "/poprange-1.png"));
  const NoticePlace& cut = band.Place(picture, 320, 200);
  ASSERT_TRUE(cut.cut);
  EXPECT_GT(band.Version(), made);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(CellIs(band, cut, i, '.')) << i;
  EXPECT_TRUE(CellIs(band, cut, cut.chars - 1, 'g')) << "the file's name ends it";
}

TEST(NoticeBand, BlendsOverTheScreenWithinItsPlaceAndEdges) {
  NoticeBand band;
  band.Set("Replay");
  std::vector<uint32_t> screen(static_cast<std::size_t>(100) * 50, 0xFF0000FFu);  // all blue
  const PictureRect picture{0, 0, 100, 50};
  const NoticePlace& place = band.Place(picture, 100, 50);
  band.BlendOnto(PixelTarget{screen.data(), 100, 100, 50});
  int inked = 0, blue = 0, mixed = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint32_t p = screen[static_cast<std::size_t>(y) * 100 + x];
      const bool in =
          x >= place.rect.x && x < place.rect.x + place.rect.w && y >= place.rect.y && y < place.rect.y + place.rect.h;
      if (!in) {
        blue += p == 0xFF0000FFu ? 1 : 0;
        continue;
      }
      inked += p == kInk ? 1 : 0;
      // The band is dark and nearly opaque: a little of the blue shows through.
      mixed += (p & 0xFF) > 0x20 && (p & 0xFF) < 0x40 ? 1 : 0;
    }
  EXPECT_EQ(blue, 100 * 50 - place.rect.w * place.rect.h) << "nothing outside the band changed";
  EXPECT_GT(inked, 0);
  EXPECT_EQ(inked + mixed, place.rect.w * place.rect.h) << "inside, the ink or the band over the blue";
}

}  // namespace
}  // namespace poprange
