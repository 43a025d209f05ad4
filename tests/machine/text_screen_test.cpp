/*
 * Drives a Machine's text grid on a HeadlessPlatform and checks where writing leaves the
 * characters, the cursor and the pixels. A test builds the port first, because the Machine is
 * constructed on it, then places the cursor, writes, and reads rows back. Line input tests queue
 * their keys on the port before the read starts. One test swaps in a port that keeps the text it
 * is shown.
 */
#include <gtest/gtest.h>

#include "machine/host.hpp"
#include "machine/line_input.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// ReadLine fills line, a local here, so it has to run to its end before this returns. The keys,
// Enter last, must already be queued.
std::string Line(Machine& m, std::string_view prompt, std::size_t length) {
  std::string line;
  RunToEnd(m, ReadLine(m, prompt, length, line));
  return line;
}

TEST(TextScreen, ALongTextStartsOnTheNextRowUnlessInColumnOne) {
  HeadlessPlatform port;
  Machine p{port};
  ASSERT_TRUE(p.text.PlaceCursor(3, 35));
  p.WriteLine("ABCDEFG");  // 7 letters, 6 columns left
  EXPECT_EQ(p.text.Row(3), "");
  EXPECT_EQ(p.text.Row(4), "ABCDEFG");
  EXPECT_EQ(p.text.CursorRow(), 5);
  EXPECT_EQ(p.text.CursorColumn(), 1);

  ASSERT_TRUE(p.text.PlaceCursor(10, 1));
  p.WriteLine(std::string(40, 'x'));  // exactly a row: one line end, not two
  EXPECT_EQ(p.text.Row(10), std::string(40, 'x'));
  EXPECT_EQ(p.text.CursorRow(), 11);
}

TEST(TextScreen, CursorPlacesOutsideTheGridAreRefused) {
  HeadlessPlatform port;
  Machine p{port};
  EXPECT_FALSE(p.text.PlaceCursor(1, 41));
  EXPECT_FALSE(p.text.PlaceCursor(0, 1));
  EXPECT_FALSE(p.text.PlaceCursor(26, 1));
  // The bounds follow the mode: column 41 and row 26 are refused before this, while the larger
  // grid takes row 30, column 80.
  p.SetMode(VideoMode::Vga640x480);
  EXPECT_TRUE(p.text.PlaceCursor(30, 80));
}

TEST(TextScreen, GlyphsLandInTheTextColourOnTheirCell) {
  HeadlessPlatform port;
  Machine p{port};
  p.text.SetTextColour(9);
  p.text.PlaceCursor(2, 3);
  p.WriteLine("#");
  int inked = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t v = p.display.frame[static_cast<std::size_t>(y * 320 + x)];
      if (v == 0) continue;
      EXPECT_EQ(v, 9);
      // Rows and columns count from 1 in cells of 8 by 8 pixels, so column 3 covers x 16 to 23 and
      // row 2 covers y 8 to 15.
      EXPECT_TRUE(x >= 16 && x < 24 && y >= 8 && y < 16) << x << "," << y;
      ++inked;
    }
  EXPECT_GT(inked, 0);
}

TEST(TextScreen, TheLastRowScrollsUp) {
  HeadlessPlatform port;
  Machine p{port};
  p.text.PlaceCursor(25, 1);
  p.WriteLine("bottom");
  EXPECT_EQ(p.text.Row(24), "bottom");
  EXPECT_EQ(p.text.CursorRow(), 25);
}

TEST(TextScreen, LineInputEchoesEditsAndEndsOnEnter) {
  HeadlessPlatform port;
  Machine p{port};
  port.AddThenText("ALX");
  port.AddThenKeys({kKeyBackspace, 'I', 'C', 'E', kKeyEnter});
  p.text.PlaceCursor(2, 1);
  EXPECT_EQ(Line(p, "You name?...", 25), "ALICE");
  EXPECT_EQ(p.text.Row(2), "You name?...ALICE");
  EXPECT_EQ(p.text.CursorRow(), 3);
}

// The port is handed the characters with each text screen it shows.
struct TextSeen final : HeadlessPlatform {
  void Show(const Screen& screen) override {
    if (!screen.frame) seen = std::string(screen.picture.text);
  }
  // No case expects "-", so the empty case passes only if a screen without a frame was shown.
  std::string seen = "-";
};

TEST(TextScreen, ThePortGetsTheCharactersWithThePicture) {
  struct Case {
    VideoMode mode;
    std::vector<std::pair<int, std::string>> lines;  // a row from 1 and its text
    std::string text;
  };
  // Rows are joined by line ends; skipped rows stay as empty lines, while blanks at a row's end
  // and empty rows at the bottom are dropped. The 45 letters start in column one, so they break
  // after 40 instead of moving down whole.
  const std::vector<Case> cases = {
      {VideoMode::Vga640x480, {}, ""},
      {VideoMode::Vga640x480, {{1, "HIGHSCORE TABLE"}, {3, "ALICE   "}}, "HIGHSCORE TABLE\n\nALICE"},
      {VideoMode::Vga640x480, {{29, std::string(80, 'x')}}, std::string(28, '\n') + std::string(80, 'x')},
      {VideoMode::Graphics320x200,
       {{2, std::string(45, 'y')}},
       "\n" + std::string(40, 'y') + "\n" + std::string(5, 'y')},
  };
  for (const Case& c : cases) {
    TextSeen port;
    Machine m{port};
    m.SetMode(c.mode);
    for (const auto& [row, text] : c.lines) {
      m.text.PlaceCursor(row, 1);
      m.WriteLine(text);
    }
    EXPECT_EQ(port.seen, c.text) << c.text;
  }
}

TEST(TextScreen, LineInputStopsAtItsLength) {
  HeadlessPlatform port;
  Machine p{port};
  port.AddThenText("ABCDEFG");
  port.AddThenKeys({kKeyEnter});
  EXPECT_EQ(Line(p, "", 4), "ABCD");
}

}  // namespace
}  // namespace poprange
