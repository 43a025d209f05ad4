/*
 * Checks how text written through a HeadlessPlatform lands on a character grid, where a cursor
 * counted from 1 decides the place and a finished line moves it to column 1 of the next row. The
 * tests set the cursor, write or read a line, then look at the row's text, the cursor or the
 * pixels. Line input takes keys queued beforehand, so the script has to hold an Enter before
 * ReadLine is called.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

TEST(TextScreen, IntegersHaveASignPlaceAndATrailingBlank) {
  EXPECT_EQ(Platform::IntegerText(0), " 0 ");
  EXPECT_EQ(Platform::IntegerText(150), " 150 ");
  EXPECT_EQ(Platform::IntegerText(-30), "-30 ");
  EXPECT_EQ(Platform::IntegerText(-32768), "-32768 ");
}

TEST(TextScreen, ALongTextStartsOnTheNextRowUnlessInColumnOne) {
  HeadlessPlatform p;
  ASSERT_TRUE(p.PlaceCursor(3, 35));
  p.WriteLine("ABCDEFG");  // 7 letters, 6 columns left
  EXPECT_EQ(p.TextRow(3), "");
  EXPECT_EQ(p.TextRow(4), "ABCDEFG");
  EXPECT_EQ(p.CursorRow(), 5);
  EXPECT_EQ(p.CursorColumn(), 1);

  ASSERT_TRUE(p.PlaceCursor(10, 1));
  p.WriteLine(std::string(40, 'x'));  // exactly a row: one line end, not two
  EXPECT_EQ(p.TextRow(10), std::string(40, 'x'));
  EXPECT_EQ(p.CursorRow(), 11);
}

TEST(TextScreen, CursorPlacesOutsideTheGridAreRefused) {
  HeadlessPlatform p;
  EXPECT_FALSE(p.PlaceCursor(1, 41));
  EXPECT_FALSE(p.PlaceCursor(0, 1));
  EXPECT_FALSE(p.PlaceCursor(26, 1));
  // The limits follow the video mode: row 30 and column 80 lie beyond the 25 rows and 40 columns
  // that held before.
  p.SetMode(VideoMode::Vga640x480);
  EXPECT_TRUE(p.PlaceCursor(30, 80));
}

TEST(TextScreen, GlyphsLandInTheTextColourOnTheirCell) {
  HeadlessPlatform p;
  p.SetTextColour(9);
  p.PlaceCursor(2, 3);
  p.WriteLine("#");
  int inked = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t v = p.Frame()[static_cast<std::size_t>(y * 320 + x)];
      if (v == 0) continue;
      EXPECT_EQ(v, 9);
      // Cells are 8 x 8 pixels, so column 3 starts at x = (3 - 1) * 8 = 16 and row 2 at y = (2 -
      // 1) * 8 = 8.
      EXPECT_TRUE(x >= 16 && x < 24 && y >= 8 && y < 16) << x << "," << y;
      ++inked;
    }
  // Without this a blank frame would pass, since the loop skips pixels of 0.
  EXPECT_GT(inked, 0);
}

TEST(TextScreen, TheLastRowScrollsUp) {
  HeadlessPlatform p;
  p.PlaceCursor(25, 1);
  p.WriteLine("bottom");
  EXPECT_EQ(p.TextRow(24), "bottom");
  EXPECT_EQ(p.CursorRow(), 25);
}

TEST(TextScreen, LineInputEchoesEditsAndEndsOnEnter) {
  HeadlessPlatform p;
  p.AddThenText("ALX");
  p.AddThenKeys({kKeyBackspace, 'I', 'C', 'E', kKeyEnter});
  p.PlaceCursor(2, 1);
  EXPECT_EQ(p.ReadLine("You name?...", 25), "ALICE");
  EXPECT_EQ(p.TextRow(2), "You name?...ALICE");
  EXPECT_EQ(p.CursorRow(), 3);
}

TEST(TextScreen, LineInputStopsAtItsLength) {
  HeadlessPlatform p;
  p.AddThenText("ABCDEFG");
  p.AddThenKeys({kKeyEnter});
  EXPECT_EQ(p.ReadLine("", 4), "ABCD");
}

}  // namespace
}  // namespace poprange
