/*
 * Checks text printing and timed waits on a machine over the headless platform, whose own clock
 * shows how long an effect took. Effects with pauses are run to their end by RunToEnd before the
 * screen, cursor or clock is read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "text/text_effects.hpp"

namespace poprange {
namespace {

struct Fixture {
  // Must stay declared before machine, which is constructed from it.
  HeadlessPlatform platform;
  Machine machine{platform};
};

TEST(PrintCentred, CentresOnTheEightyColumnRow) {
  const struct {
    std::size_t length;
    // Counted from 1: 29 letters leave 51 blanks, 25 of them on the left, so the text starts at
    // 26.
    int column;
  } cases[] = {{0, 40}, {1, 40}, {29, 26}, {79, 1}, {80, 1}, {120, 1}};
  for (const auto& c : cases) {
    Fixture f;
    f.machine.SetMode(VideoMode::Vga640x480);
    PrintCentred(f.machine, std::string(c.length, 'm'));
    const std::string row = f.machine.text.Row(1);
    if (c.length == 0) {
      EXPECT_EQ(row, "");
    } else {
      EXPECT_EQ(row.find('m'), static_cast<std::size_t>(c.column - 1)) << c.length;
    }
    EXPECT_EQ(f.machine.text.CursorColumn(), 1);
  }
}

TEST(TypeText, TypesFromColumnOneAndLeavesTheCursorBelow) {
  Fixture f;
  f.machine.text.PlaceCursor(3, 5);
  const double before = f.platform.Now();
  RunToEnd(f.machine, TypeText(f.machine, "Loading.....", 0.5));
  EXPECT_EQ(f.machine.text.Row(3), "Loading.....");
  EXPECT_EQ(f.machine.text.CursorRow(), 4);
  EXPECT_EQ(f.machine.text.CursorColumn(), 1);
  // The 0.5 is in tenths of a second: 12 letters take at least 0.6 s.
  EXPECT_GE(f.platform.Now() - before, 12 * 0.05);  // a pause after every letter

  // Empty text leaves the cursor in place, without moving to the next row.
  f.machine.text.PlaceCursor(6, 9);
  RunToEnd(f.machine, TypeText(f.machine, "", 0.5));
  EXPECT_EQ(f.machine.text.CursorRow(), 6);
  EXPECT_EQ(f.machine.text.CursorColumn(), 9);
}

TEST(WaitTenths, EndsAcrossMidnight) {
  Fixture f;
  f.platform.SetClock(86399.98);
  RunToEnd(f.machine, WaitTenths(f.machine, 1.0));  // would never reach 86400.08 on a clock that restarts
  // A small reading shows that the clock passed midnight and restarted.
  EXPECT_LT(f.platform.Now(), 1.0);
}

}  // namespace
}  // namespace poprange
