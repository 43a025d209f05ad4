// The mouse service: the driver's two functions as the game calls them.
#include "input/mouse.hpp"

#include <gtest/gtest.h>

#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

TEST(Mouse, TheResetFindsADriverWithTwoButtons) {
  HeadlessPlatform port;
  Machine machine{port};
  int16_t ax = 0, bx = 0, cx = 7, dx = 9;
  MouseCall(machine.mouse, ax, bx, cx, dx);
  EXPECT_EQ(ax, -1);
  EXPECT_EQ(bx, 2);
  EXPECT_EQ(cx, 7) << "the reset leaves the other registers alone";
  EXPECT_EQ(dx, 9);
}

TEST(Mouse, AReadingKeepsTheDriversRangeAndItsButtons) {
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
    int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    MouseCall(machine.mouse, ax, bx, cx, dx);
    EXPECT_EQ(bx, c.bx);
    EXPECT_EQ(ReadMouse(machine.mouse), c.read);
  }
}

}  // namespace
}  // namespace poprange
