// The mouse service: the driver's two functions as the game calls them.
#include "machine/mouse_service.hpp"

#include <gtest/gtest.h>

#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

TEST(Mouse, TheResetFindsADriverWithTwoButtons) {
  HeadlessPlatform port;
  Machine machine{port};
  // An ax of 0 asks for the reset. The 7 and 9 are there so that a reset writing to cx or dx would
  // show.
  MouseRegisters r{0, 0, 7, 9};
  MouseCall(machine, r);
  EXPECT_EQ(r.ax, -1);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 7) << "the reset leaves the other registers alone";
  EXPECT_EQ(r.dx, 9);
}

TEST(Mouse, AReadingKeepsTheDriversRangeAndItsButtons) {
  // bx holds the buttons as bits, left 1 and right 2, so both give 3. Positions are held to 0..639
  // and 0..199: -5,250 reads as 0,199.
  const struct {
    MouseReading pointer, read;
    int16_t bx;
  } cases[] = {
      {{320, 100, false, false}, {320, 100, false, false}, 0},
      {{639, 199, true, false}, {639, 199, true, false}, 1},
      {{0, 0, false, true}, {0, 0, false, true}, 2},
      {{-5, 250, true, true}, {0, 199, true, true}, 3},  // a port past the edge is held to it
      {{900, -1, false, false}, {639, 0, false, false}, 0},
  };
  for (const auto& c : cases) {
    HeadlessPlatform port;
    Machine machine{port};
    port.SetMouse(c.pointer);
    // An ax of 3 asks for a reading: the buttons come back in bx, the position in cx and dx.
    MouseRegisters r{3, 0, 0, 0};
    MouseCall(machine, r);
    EXPECT_EQ(r.bx, c.bx);
    EXPECT_EQ(r.cx, c.read.x);
    EXPECT_EQ(r.dx, c.read.y);
    EXPECT_EQ(machine.ReadMouse(), c.read) << "the game's own reading is the same";
  }
}

}  // namespace
}  // namespace poprange
