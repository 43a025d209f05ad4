// Window sizing, letterboxing and the pointer's way to the mouse driver.
#include "platform/screen_layout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace poprange {
namespace {

// Pins down the arithmetic between a small picture and the window that shows it, in plain numbers
// with no window opened. A scale is picked from the room on a screen, PlacePicture turns the
// window's size into a rectangle, and that rectangle then maps the pointer to driver units and
// seats the notice. Driver units run 0 to 639 across and 0 to 199 down whatever size the picture
// is shown at, so the mappings must clamp to those ends. Apart from DriverMotion, which carries a
// remainder from call to call, the cases do not depend on their order.
TEST(WindowScale, LargestThatFitsOrSmallerIfAskedFor) {
  struct Case {
    const char* why;
    // A request of 0 sets no limit of its own. The result is the smaller of the two whole
    // quotients, but at least 1: room of 3000 x 599 for 320 x 200 gives 9 and 2, so 2.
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

TEST(OpeningScale, FitsTheScreenUnderThePointer) {
  // A handheld's 1280 x 800 beside a 4K monitor, a 1080p one above them.
  const PictureRect screens[] = {{0, 0, 1280, 800}, {1280, 0, 3840, 2160}, {0, -1080, 1920, 1080}};
  // Must keep the order of screens, since an index found there is used here. The pointer is looked
  // up in the full rectangles, while the scale is reckoned from these.
  const PictureRect usable[] = {{0, 0, 1280, 800}, {1280, 0, 3840, 2100}, {0, -1080, 1920, 1040}};
  struct Case {
    const char* why;
    int pointerX, pointerY, requested;
    bool aspect;
    std::size_t screen;
    int scale;
  };
  // A 4x picture is exactly 1280 x 800, yet the handheld gets 3 because the frame needs room too.
  // On the 4K monitor the height decides: 2100 / 200 gives 10 and 2100 / 240 gives 8.
  const Case cases[] = {
      {"on the handheld, 3x leaves room for the frame", 640, 400, 0, false, 0, 3},
      {"on the 4K monitor", 2000, 1000, 0, false, 1, 10},
      {"its 4:3 view is taller", 2000, 1000, 0, true, 1, 8},
      {"on the monitor above, its own left edge", 0, -1, 0, false, 2, 5},
      {"the first row of the second screen is the second's", 1280, 0, 0, false, 1, 10},
      {"a pointer off every screen opens on the first", 9000, 9000, 0, false, 0, 3},
      {"asked for more than the handheld holds", 10, 10, 6, false, 0, 3},
      {"asked for less", 2000, 1000, 2, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Screens are half-open, so x = 1280 falls on the second and y = -1 on the one above. A point
    // on none of them gives index 0, which is still a valid place in usable.
    const std::size_t screen = ScreenAt(screens, c.pointerX, c.pointerY);
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(OpeningScale(c.requested, usable[screen], c.aspect), c.scale);
  }
  EXPECT_EQ(ScreenAt({}, 5, 5), 0u) << "no screen said: the first";
}

TEST(PlacePicture, WholeMultipleCentredElseFitted) {
  struct Case {
    const char* why;
    int outW, outH, picW, picH;
    PictureRect want;
  };
  // The multiple is the smaller quotient: 959 x 700 gives 2 and 3, so 640 x 400, with (959 - 640)
  // / 2 = 159 on the left, rounded down. Where it would be 0 the tighter side sets the size
  // instead: 640 x 480 into 640 x 400 becomes 400 high and 640 * 400 / 480 = 533 wide.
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

// Whole division of the shown width by the picture's, held between 1 and the last argument: 7680 /
// 320 is 24 and comes back as 8.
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
  // The picture's corner is subtracted first, then the rest is scaled by 640 / w and 200 / h and
  // rounded down. In boxed, y 500 gives (500 - 40) * 200 / 1000 = 92.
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

// The point is already measured from the picture's corner, so only the shown size goes with it. A
// size of 0 must be caught before the division and gives 0, 0.
TEST(PointOnPicture, APagesPointInDriverUnitsClamped) {
  struct Case {
    double x, y, w, h;
    int16_t dx, dy;
  };
  const Case cases[] = {
      {0, 0, 960, 600, 0, 0},         {959.9, 599.9, 960, 600, 639, 199},
      {480, 300, 960, 600, 320, 100}, {1.5, 3, 960, 600, 1, 1},  // a driver unit is 1.5 CSS pixels across
      {-20, -5, 960, 600, 0, 0},      {2000, 900, 960, 600, 639, 199},
      {320, 240, 640, 480, 320, 100},  // the 4:3 view: stretched rows, the same units
      {10, 10, 0, 0, 0, 0},            // no picture shown yet
  };
  for (const Case& c : cases) {
    const DriverPoint p = PointOnPicture(c.x, c.y, c.w, c.h);
    EXPECT_EQ(p.x, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.dy) << c.x << "," << c.y;
  }
}

TEST(DriverMotion, KeepsThePartOfAUnitForTheNextMotion) {
  DriverMotion motion;
  // A third of a unit at a time: nothing, nothing, then one whole unit.
  EXPECT_EQ(motion.Add(1.0 / 3, -1.0 / 3).x, 0);
  EXPECT_EQ(motion.Add(1.0 / 3, -1.0 / 3).x, 0);
  // The sums are now 1/3 + 1/3 + 0.4 = 1.07 and its negative. Units are cut toward zero, so y
  // gives -1 where rounding down would give -2.
  const DriverPoint third = motion.Add(0.4, -0.4);
  EXPECT_EQ(third.x, 1);
  EXPECT_EQ(third.y, -1);
  // Back the other way, the rest (about 0.07) is given up before a whole unit goes.
  EXPECT_EQ(motion.Add(-1.0, 0).x, 0);
  // The call before left 0.07 - 1 = -0.93, no whole unit yet; this one makes it -1.93 and gives up
  // -1.
  EXPECT_EQ(motion.Add(-1.0, 0).x, -1);
}

TEST(PointerToDriver, HiDpiWindowPointsBecomePixels) {
  // A 480 x 300 point window drawn at 960 x 600 pixels: point 240 is the middle.
  const PictureRect picture = PlacePicture(960, 600, 320, 200);
  // The rectangle is in pixels, so window points are converted first: 240 * 960 / 480 = 480, then
  // 480 * 640 / 960 = 320.
  const DriverPoint p = PointerToDriver(WindowToDrawable(240, 480, 960), WindowToDrawable(150, 300, 600), picture);
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 100);
  EXPECT_DOUBLE_EQ(WindowToDrawable(7, 0, 0), 7);  // a window not yet sized maps one to one
}

// The limits x + w = 110 and y + h = 70 lie outside, so fractions just below them still count as
// the picture.
TEST(Inside, EdgesBelongToThePictureOnlyAtTheTopLeft) {
  const PictureRect r{10, 20, 100, 50};
  EXPECT_TRUE(Inside(10, 20, r));
  EXPECT_TRUE(Inside(109.5, 69.5, r));
  EXPECT_FALSE(Inside(110, 40, r));
  EXPECT_FALSE(Inside(50, 70, r));
  EXPECT_FALSE(Inside(9.9, 40, r));
}

TEST(PlaceNotice, AtThePicturesScaleInLinesBelowItWhenThereIsRoomAndCutOnlyWhenNothingElseFits) {
  const std::string end = "Click or press a key to end";
  const std::string place = "Time's up, and a place is yours: click, or start typing your name";
  // 26 + 60 + 4 = 90 characters, more than two lines of 39 can hold.
  const std::string saved = "Screenshot saved to /home/" + std::string(60, 'x') + ".png";
  // 200 characters, beyond the 3 * 39 = 117 that three lines hold at scale 1 in a 320 wide window.
  const std::string huge = "/home/" + std::string(194, 'x');
  struct Case {
    const char* why;
    std::string text;
    PictureRect picture;
    int outW, outH;
    // The longest line's length is chars, and it sets the width: (8 * 27 + 8) * 2 = 448. The
    // height is (10 * lines + 2) * scale, so two lines at scale 3 take 66.
    int scale, lines, chars;
    PictureRect rect;
  };
  // The box starts at the picture's foot if it fits below: 440 + 24 stays within 480. Otherwise it
  // lies over the foot, raised by one scale: 600 - 66 - 3 = 531.
  const Case cases[] = {
      {"over the foot of a window it fills", end, {0, 0, 640, 400}, 640, 400, 2, 1, 27, {96, 374, 448, 24}},
      {"in the band below, when there is room", end, {0, 40, 640, 400}, 640, 480, 2, 1, 27, {96, 440, 448, 24}},
      {"full screen at a large scale, over the foot",
       end,
       {160, 40, 1600, 1000},
       1920,
       1080,
       5,
       1,
       27,
       {400, 975, 1120, 60}},
      // As large as the game's own text, not shrunk to 8 pixels to fit one line.
      {"two lines at the picture's scale where one would not fit",
       place,
       {0, 0, 960, 600},
       960,
       600,
       3,
       2,
       39,
       {0, 531, 960, 66}},
      {"a path longer than a line goes on in the next", saved, {0, 0, 960, 600}, 960, 600, 3, 3, 39, {0, 501, 960, 96}},
      {"a text too long for three lines keeps its end", huge, {0, 0, 320, 200}, 320, 200, 1, 1, 39, {0, 187, 320, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const NoticePlace p = PlaceNotice(c.text, c.picture, c.outW, c.outH);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.lines, c.lines);
    EXPECT_EQ(p.chars, c.chars);
    EXPECT_EQ(p.rect.x, c.rect.x);
    EXPECT_EQ(p.rect.y, c.rect.y);
    EXPECT_EQ(p.rect.w, c.rect.w);
    EXPECT_EQ(p.rect.h, c.rect.h);
    // The lines hold the whole text, the blanks they were broken at aside, unless cut.
    std::string joined, whole = c.text;
    for (int l = 0; l < p.lines; ++l) {
      const NoticeLine& line = p.line[static_cast<std::size_t>(l)];
      joined += c.text.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.chars));
    }
    // A cut text keeps its last chars characters, here 39 of 200, so the end of a path survives.
    if (p.cut) whole = whole.substr(whole.size() - static_cast<std::size_t>(p.chars));
    // Blanks go from both sides, so the comparison does not hang on where the breaks fall, while a
    // lost or doubled letter still fails.
    std::erase(joined, ' ');
    std::erase(whole, ' ');
    EXPECT_EQ(joined, whole);
  }
}

}  // namespace
}  // namespace poprange
