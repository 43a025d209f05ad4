// Window sizing, letterboxing and the pointer's way to the mouse driver.
#include "platform/sdl/layout.hpp"

#include <gtest/gtest.h>

namespace poprange::sdl {
namespace {

// Checks the sizing and pointer arithmetic of the sdl namespace from tables of plain numbers,
// without opening a window. The window's size and the picture's give a rectangle, and that
// rectangle is what the pointer mapping, the hit test and the notice work from. Sizes and places
// are whole pixels rounded down, while pointer positions come in as fractions. The functions are
// called with all they need, so no case relies on an earlier one.
TEST(WindowScale, LargestThatFitsOrSmallerIfAskedFor) {
  struct Case {
    const char* why;
    // With 0 requested the room alone decides; otherwise the request is an upper limit. Asking for
    // 9 in 1280 x 720 gives the smaller of 1280 / 320 = 4 and 720 / 200 = 3.
    int requested, roomW, roomH, picW, picH, scale;
  };
  const Case cases[] = {
      {"asked for and fits", 2, 1904, 1040, 320, 200, 2},
      {"asked for the largest that fits", 5, 1904, 1040, 320, 200, 5},
      {"asked for too big is lowered to what fits", 9, 1280, 720, 320, 200, 3},
      {"asked for on a desktop smaller than the picture", 2, 300, 180, 320, 200, 1},
      {"a 1080p desktop less the title bar", 0, 1904, 1040, 320, 200, 5},
      {"height decides", 0, 3000, 599, 320, 200, 2},
      {"4:3 view is taller", 0, 1904, 1040, 320, 240, 4},
      {"a desktop smaller than the picture still gets 1", 0, 300, 180, 320, 200, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowScale(c.requested, c.roomW, c.roomH, c.picW, c.picH), c.scale) << c.why;
}

TEST(PlacePicture, WholeMultipleCentredElseFitted) {
  struct Case {
    const char* why;
    int outW, outH, picW, picH;
    PictureRect want;
  };
  // At 1920 x 1080 a 320 x 200 picture fits 6 times across but 5 times down, so it is 1600 x 1000
  // with borders of 160 and 40. Under 1x the shape is kept by shrinking both sides alike: 160 /
  // 320 halves 200 to 100, centred at y = 50. An empty window gives an empty rectangle.
  const Case cases[] = {
      {"exact fit", 960, 600, 320, 200, {0, 0, 960, 600}},
      {"wide window: side borders", 1920, 1080, 320, 200, {160, 40, 1600, 1000}},
      {"between multiples takes the smaller", 959, 700, 320, 200, {159, 150, 640, 400}},
      {"odd border splits with the extra pixel right", 641, 400, 320, 200, {0, 0, 640, 400}},
      {"4:3 view", 1920, 1080, 320, 240, {320, 60, 1280, 960}},
      {"16-colour screen in a 3x window", 960, 600, 640, 480, {160, 60, 640, 480}},
      {"smaller than 1x keeps the shape", 160, 200, 320, 200, {0, 50, 160, 100}},
      {"16-colour screen in a 2x window is shrunk", 640, 400, 640, 480, {53, 0, 533, 400}},
      {"a handheld's 1280 x 800 screen is the whole screen at 4x", 1280, 800, 320, 200, {0, 0, 1280, 800}},
      {"and at 4:3, 3x centred with nothing cut", 1280, 800, 320, 240, {160, 40, 960, 720}},
      {"no window yet", 0, 0, 320, 200, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PictureRect r = PlacePicture(c.outW, c.outH, c.picW, c.picH);
    EXPECT_EQ(r.x, c.want.x) << c.why;
    EXPECT_EQ(r.y, c.want.y) << c.why;
    EXPECT_EQ(r.w, c.want.w) << c.why;
    EXPECT_EQ(r.h, c.want.h) << c.why;
  }
}

// The factor is the whole quotient of the widths, so 1280 / 320 is 4; a quotient of 0 is raised to
// 1 and a large one is held to the last argument.
TEST(PrescaleFactor, MatchesTheWidthWithinLimits) {
  EXPECT_EQ(PrescaleFactor(1280, 320, 8), 4);
  EXPECT_EQ(PrescaleFactor(200, 320, 8), 1);   // shrunk view: no enlargement
  EXPECT_EQ(PrescaleFactor(7680, 320, 8), 8);  // capped
}

TEST(PointerToDriver, TwoUnitsAPixelClampedToThePicture) {
  struct Case {
    const char* why;
    double px, py;
    PictureRect picture;
    int x, y;
  };
  const PictureRect three{0, 0, 960, 600};
  const PictureRect boxed{160, 40, 1600, 1000};
  // Two units fall on each of the 320 columns but one on each of the 200 rows, so x scales by 640
  // / w and y by 200 / h. In the picture shrunk to 160 x 100, 79.9 * 4 = 319.6 gives 319 and 49.9
  // * 2 = 99.8 gives 99.
  const Case cases[] = {
      {"top-left corner", 0, 0, three, 0, 0},
      {"bottom-right pixel", 959, 599, three, 639, 199},
      {"a third of a pixel in is still column 0, unit 0", 1, 1, three, 0, 0},
      {"two thirds in reaches the odd unit", 2, 2, three, 1, 0},
      {"a full pixel in", 3, 3, three, 2, 1},
      {"left border clamps to 0", 10, 500, boxed, 0, 92},
      {"right border clamps to 639", 1900, 500, boxed, 639, 92},
      {"above the picture clamps to 0", 800, 5, boxed, 256, 0},
      {"below it clamps to 199", 800, 1079, boxed, 256, 199},
      {"middle of a letterboxed picture", 960, 540, boxed, 320, 100},
      {"a picture shrunk below 1x", 79.9, 49.9, PictureRect{0, 0, 160, 100}, 319, 99},
  };
  for (const Case& c : cases) {
    const DriverPoint p = PointerToDriver(c.px, c.py, c.picture);
    EXPECT_EQ(p.x, c.x) << c.why;
    EXPECT_EQ(p.y, c.y) << c.why;
  }
}

TEST(PointerToDriver, HiDpiWindowPointsBecomePixels) {
  // A 480 x 300 point window drawn at 960 x 600 pixels: point 240 is the middle.
  const PictureRect picture = PlacePicture(960, 600, 320, 200);
  // Without the conversion, point 240 would be taken for pixel 240 and give unit 160 instead of
  // 320.
  const DriverPoint p = PointerToDriver(WindowToDrawable(240, 480, 960), WindowToDrawable(150, 300, 600), picture);
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 100);
  EXPECT_DOUBLE_EQ(WindowToDrawable(7, 0, 0), 7);  // a window not yet sized maps one to one
}

// The left and top edges count and the right and bottom do not, so the picture is exactly 100 x 50
// pixels, with x from 10 to just under 110.
TEST(Inside, EdgesBelongToThePictureOnlyAtTheTopLeft) {
  const PictureRect r{10, 20, 100, 50};
  EXPECT_TRUE(Inside(10, 20, r));
  EXPECT_TRUE(Inside(109.5, 69.5, r));
  EXPECT_FALSE(Inside(110, 40, r));
  EXPECT_FALSE(Inside(50, 70, r));
  EXPECT_FALSE(Inside(9.9, 40, r));
}

TEST(PlaceNotice, AtThePicturesScaleBelowItWhenThereIsRoomAndCutToTheWidth) {
  struct Case {
    const char* why;
    // Only the length is passed, as the notice is a single line here and its place does not depend
    // on the letters.
    int length;
    PictureRect picture;
    int outW, outH;
    int scale, chars;
    PictureRect rect;
  };
  // A line takes (8 * chars + 8) * scale across. For 60 characters that is 1464 at scale 3 and 976
  // at scale 2, both over 960, so scale 1 with 488 is used. If even scale 1 is too wide the line
  // is cut: 320 / 8 - 1 = 39 characters.
  const Case cases[] = {
      {"over the foot of a window it fills", 27, {0, 0, 640, 400}, 640, 400, 2, 27, {96, 374, 448, 24}},
      {"in the band below, when there is room", 27, {0, 40, 640, 400}, 640, 480, 2, 27, {96, 440, 448, 24}},
      {"full screen at a large scale, over the foot",
       27,
       {160, 40, 1600, 1000},
       1920,
       1080,
       5,
       27,
       {400, 975, 1120, 60}},
      {"smaller where the picture's scale would not fit", 60, {0, 0, 960, 600}, 960, 600, 1, 60, {236, 587, 488, 12}},
      {"a long line in a small window keeps what fits", 100, {0, 0, 320, 200}, 320, 200, 1, 39, {0, 187, 320, 12}},
  };
  for (const Case& c : cases) {
    // The height is 12 * scale. In the 1920 x 1080 case the band below is 40 pixels and the box
    // needs 60, so it goes over the foot, one scale up: 1040 - 60 - 5 = 975.
    const NoticePlace p = PlaceNotice(c.length, c.picture, c.outW, c.outH);
    EXPECT_EQ(p.scale, c.scale) << c.why;
    EXPECT_EQ(p.chars, c.chars) << c.why;
    EXPECT_EQ(p.rect.x, c.rect.x) << c.why;
    EXPECT_EQ(p.rect.y, c.rect.y) << c.why;
    EXPECT_EQ(p.rect.w, c.rect.w) << c.why;
    EXPECT_EQ(p.rect.h, c.rect.h) << c.why;
  }
}

}  // namespace
}  // namespace poprange::sdl
