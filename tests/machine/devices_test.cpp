// The devices' events as the PC's mouse driver and keyboard: a click at a
// wait is a key only after the wait's grace, and touch is the mouse's buttons.
#include "machine/devices.hpp"

#include <algorithm>

#include "machine/host.hpp"
#include "machine/machine.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

PortEvent Press(uint8_t button = 0) { return PortEvent{.kind = PortEvent::Kind::Press, .button = button}; }
PortEvent Fingers(int n, int16_t x = 0, int16_t y = 0) {
  return PortEvent{.kind = PortEvent::Kind::Fingers, .x = x, .y = y, .value = n};
}

TEST(Devices, AClickEndsAWaitOnlyOnceItsGraceIsOver) {
  constexpr uint64_t began = 10'000'000, grace = Devices::kWaitGraceTicks;
  const struct {
    PortEvent event;
    uint64_t at;
    bool key;
    const char* why;
  } cases[] = {
      {Press(), began + 1000, false, "still firing as the time ran out"},
      {Press(), began + grace - 1, false, "just inside the grace"},
      {Press(), began + grace, true, "after the grace"},
      {Press(1), began + grace, false, "the right button reloads, it ends nothing"},
      {Fingers(1), began + grace + 5, true, "a tap, as a click"},
      {Fingers(1), began + 20, false, "a tap within the grace"},
      {PortEvent{.kind = PortEvent::Kind::Key, .value = 'a'}, began + 1, true, "keys follow the rules as before"},
  };
  for (const auto& c : cases) {
    Devices devices;
    Keyboard keys;
    devices.WaitBegins(began);
    devices.Take(c.event, c.at, keys);
    EXPECT_EQ(!keys.Empty(), c.key) << c.why;
  }
  Devices devices;
  Keyboard keys;
  devices.Take(Press(), began + grace, keys);
  EXPECT_TRUE(keys.Empty()) << "no wait, no key: the click is the game's shot";
  EXPECT_TRUE(devices.Read(0, keys).left);
}

TEST(Devices, ATapFiresWhereItLandsATwoFingerTapReloadsAndFiresNothing) {
  Devices devices;
  Keyboard keys;
  devices.Take(Fingers(1, 200, 80), 0, keys);
  devices.Take(Fingers(0), 0, keys);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{200, 80, true, false})) << "a quick tap still fires";

  devices.Take(Fingers(1, 300, 120), 0, keys);  // the first finger of two
  devices.Take(Fingers(2, 300, 120), 0, keys);
  devices.Take(Fingers(1, 300, 120), 0, keys);
  devices.Take(Fingers(0), 0, keys);
  const MouseReading r = devices.Read(0, keys);
  EXPECT_FALSE(r.left) << "the first finger's press is withdrawn";
  EXPECT_TRUE(r.right);

  devices.Take(Fingers(1, 10, 20), 0, keys);  // a finger held and dragged aims and keeps firing
  devices.Take(Fingers(1, 30, 40), 0, keys);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{30, 40, true, false}));
  EXPECT_TRUE(devices.Read(0, keys).left);
  EXPECT_TRUE(keys.Empty());
}

TEST(Devices, AsATouchpadADragMovesTheCrosshairByItsLengthAndATapFiresWhereTheCrosshairIs) {
  Devices devices;
  Keyboard keys;
  auto pad = [&](int n, int16_t x = 0, int16_t y = 0) {
    devices.Take(PortEvent{.kind = PortEvent::Kind::Fingers, .x = x, .y = y, .button = 1, .value = n}, 0, keys);
  };
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{320, 100, false, false}))
      << "before any device says where, the pointer is in the middle, as a driver's reset leaves it: "
         "a touchpad's or a pad's first drag starts there, not in a corner";
  devices.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = 320, .y = 100}, 0, keys);
  pad(1, 50, 150);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{320, 100, false, false})) << "a finger landing neither aims nor fires";
  pad(1, 90, 140);
  pad(0);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{360, 90, false, false}))
      << "dragged by its length, and a drag fires nothing";

  pad(1, 600, 10);
  pad(1, 603, 11);  // a finger's tremble
  pad(0);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{363, 91, true, false}))
      << "a tap fires at the crosshair, not at the finger";
  EXPECT_FALSE(devices.Read(0, keys).left);

  pad(1, 100, 100);
  pad(2, 100, 100);
  pad(0);
  const MouseReading r = devices.Read(0, keys);
  EXPECT_TRUE(r.right) << "two fingers reload";
  EXPECT_FALSE(r.left);

  pad(1, 0, 0);
  pad(1, 639, 199);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{639, 199, false, false})) << "held to the picture";
}

}  // namespace
}  // namespace poprange

namespace poprange {
namespace {

// A machine's own devices: a click at a wait ends it once the grace is over.
class ClickingPort final : public Platform {
 public:
  uint64_t Ticks() override { return now; }
  void Sleep(uint64_t tick) override { now = std::max(now, tick); }
  double LocalSeconds() override { return 36000; }
  // A click at clickAt, and another a second later.
  void TakeEvents(EventSink& sink) override {
    if (now < clickAt || clicks == 2) return;
    ++clicks;
    clickAt += 1000000;
    sink.Take(PortEvent{.kind = PortEvent::Kind::Press});
    sink.Take(PortEvent{.kind = PortEvent::Kind::Release});
  }
  void Show(const Screen&) override {}
  void Play(const Sound&) override {}
  std::filesystem::path UserFolder() override { return {}; }
  uint64_t now = 1000, clickAt = 0;
  int clicks = 0;
};

TEST(Devices, AClickAtTheMachinesWaitEndsItAfterTheGrace) {
  const struct {
    uint64_t first, ends;
    const char* why;
  } cases[] = {
      {100000, 1100000, "a shot still fired as the time ran out does not end it; the next click does"},
      {900000, 900000, "a click after the grace ends it"},
  };
  for (const auto& c : cases) {
    ClickingPort port;
    port.clickAt = port.now + c.first;
    Machine machine(port);
    EXPECT_EQ(RunToEnd(machine, machine.WaitForKey("")), Flow::Go) << c.why;
    EXPECT_GE(port.now, 1000 + c.ends) << c.why;
    EXPECT_LT(port.now, 1000 + c.ends + 100000) << c.why;
    EXPECT_EQ(machine.PollKey(), kKeyOther) << c.why;
    EXPECT_EQ(machine.PollKey(), std::nullopt) << "one key for the click that counted";
  }
}

}  // namespace
}  // namespace poprange
