// The devices' events as the PC's mouse driver and keyboard: a click at a
// wait is a key only after the wait's grace, and touch is the mouse's buttons.
#include "machine/devices.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "machine/host.hpp"
#include "machine/line_input.hpp"
#include "machine/machine.hpp"
#include "machine/notices.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

// Button 0 is the left button and 1 the right. The event sets no position, since a press acts
// wherever the pointer already is.
PortEvent Press(uint8_t button = 0) { return PortEvent{.kind = PortEvent::Kind::Press, .button = button}; }
// The value is how many fingers are down now, not a change, so one finger touching and lifting is
// Fingers(1) and then Fingers(0).
PortEvent Fingers(int n, int16_t x = 0, int16_t y = 0) {
  return PortEvent{.kind = PortEvent::Kind::Fingers, .x = x, .y = y, .value = n};
}

TEST(Devices, AClickEndsAWaitOnlyOnceItsGraceIsOver) {
  // Times count from when the wait begins, and the bound is inclusive: a click at began + grace -
  // 1 is dropped, one at began + grace is a key.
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
    // Fresh devices and an empty queue for each case, so a wait or key left by one case can't
    // decide the next.
    Devices devices;
    Keyboard keys;
    devices.WaitBegins(began);
    devices.Take(c.event, c.at, keys);
    EXPECT_EQ(!keys.Empty(), c.key) << c.why;
  }
  // The same press at the same tick made a key above. Here WaitBegins was never called, so it
  // stays a mouse button and the queue stays empty.
  Devices devices;
  Keyboard keys;
  devices.Take(Press(), began + grace, keys);
  EXPECT_TRUE(keys.Empty()) << "no wait, no key: the click is the game's shot";
  EXPECT_TRUE(devices.Read(0, keys).left);
}

TEST(Devices, ATapFiresWhereItLandsATwoFingerTapReloadsAndFiresNothing) {
  Devices devices;
  Keyboard keys;
  // Touch and lift are both taken before anything reads, so the press has to outlast the finger
  // until the next reading.
  devices.Take(Fingers(1, 200, 80), 0, keys);
  devices.Take(Fingers(0), 0, keys);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{200, 80, true, false})) << "a quick tap still fires";

  devices.Take(Fingers(1, 300, 120), 0, keys);  // the first finger of two
  devices.Take(Fingers(2, 300, 120), 0, keys);
  devices.Take(Fingers(1, 300, 120), 0, keys);
  devices.Take(Fingers(0), 0, keys);
  // One reading is kept for both checks, because a tap is handed over once and a second Read would
  // no longer show it.
  const MouseReading r = devices.Read(0, keys);
  EXPECT_FALSE(r.left) << "the first finger's press is withdrawn";
  EXPECT_TRUE(r.right);

  devices.Take(Fingers(1, 10, 20), 0, keys);  // a finger held and dragged aims and keeps firing
  devices.Take(Fingers(1, 30, 40), 0, keys);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The finger is still down, so the reading after this one has the left button too, unlike a
  // tap's.
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{30, 40, true, false}));
  EXPECT_TRUE(devices.Read(0, keys).left);
  EXPECT_TRUE(keys.Empty());
}

TEST(Devices, AsATouchpadADragMovesTheCrosshairByItsLengthAndATapFiresWhereTheCrosshairIs) {
  Devices devices;
  Keyboard keys;
  // Button 1 on a Fingers event marks it as a touchpad's, where positions count only as
  // differences. A lift is sent with x and y at 0, which must not be taken for a drag to the
  // corner.
  auto pad = [&](int n, int16_t x = 0, int16_t y = 0) {
    devices.Take(PortEvent{.kind = PortEvent::Kind::Fingers, .x = x, .y = y, .button = 1, .value = n}, 0, keys);
  };
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{320, 100, false, false}))
      << "before any device says where, the pointer is in the middle, as a driver's reset leaves it: "
         "a touchpad's or a pad's first drag starts there, not in a corner";
  devices.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = 320, .y = 100}, 0, keys);
  pad(1, 50, 150);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{320, 100, false, false})) << "a finger landing neither aims nor fires";
  // From 50,150 to 90,140 is 40 right and 10 up, so the pointer goes from 320,100 to 360,90.
  pad(1, 90, 140);
  pad(0);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{360, 90, false, false}))
      << "dragged by its length, and a drag fires nothing";

  // Landing far from the last drag moves nothing; only the 3 and 1 of the tremble are added,
  // 360,90 becoming 363,91. So small a move still counts as a tap.
  pad(1, 600, 10);
  pad(1, 603, 11);  // a finger's tremble
  pad(0);
  EXPECT_EQ(devices.Read(0, keys), (MouseReading{363, 91, true, false}))
      << "a tap fires at the crosshair, not at the finger";
  // The reading above used the tap up: one tap, one shot.
  EXPECT_FALSE(devices.Read(0, keys).left);

  pad(1, 100, 100);
  pad(2, 100, 100);
  pad(0);
  const MouseReading r = devices.Read(0, keys);
  EXPECT_TRUE(r.right) << "two fingers reload";
  EXPECT_FALSE(r.left);

  // The pointer is at 363,91 and the drag adds 639,199. The sum, 1002,290, is held to the last
  // column and row, 639,199.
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
  // Time moves only here, and never back: sleeping until a tick already past leaves the clock as
  // it is.
  void Sleep(uint64_t tick) override { now = std::max(now, tick); }
  double LocalSeconds() override { return 36000; }
  // A click at clickAt, and another a second later.
  void TakeEvents(EventSink& sink) override {
    // Each click comes at the first call at or after its time, press and release together. After
    // two clicks the port stays silent.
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
  // Both times count from the port's starting tick, 1000. In the first case the clicks come at
  // 101000 and 1101000, and the wait must last until the second.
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
    // A click is seen only when the machine next asks for events, so the end may fall a little
    // after it, but by less than 100000 ticks.
    EXPECT_LT(port.now, 1000 + c.ends + 100000) << c.why;
    // The wait leaves its key in the queue, so it can still be polled here. A click arrives as
    // kKeyOther, not as a character.
    EXPECT_EQ(machine.PollKey(), kKeyOther) << c.why;
    EXPECT_EQ(machine.PollKey(), std::nullopt) << "one key for the click that counted";
  }
}

}  // namespace
}  // namespace poprange

namespace poprange {
namespace {

// A player who picks up one device after another during a wait; the port
// keeps every notice it is given.
class HandsPort final : public Platform {
 public:
  uint64_t Ticks() override { return now; }
  void Sleep(uint64_t tick) override { now = std::max(now, tick); }
  double LocalSeconds() override { return 36000; }
  // Each call hands the next batch.
  void TakeEvents(EventSink& sink) override {
    // One batch per call, and nothing once they run out.
    if (next < calls.size())
      for (const PortEvent& e : calls[next++]) sink.Take(e);
  }
  // Only changes are kept, however often the same notice is shown. An empty string is an entry
  // too: it marks the notice being taken down.
  void Show(const Screen& screen) override {
    const std::string said = std::string(screen.notice.text) + (screen.notice.typing ? " (typing)" : "");
    if (notices.empty() || notices.back() != said) notices.push_back(said);
  }
  void Play(const Sound&) override {}
  std::filesystem::path UserFolder() override { return {}; }
  uint64_t now = 1000;
  std::vector<std::vector<PortEvent>> calls;
  std::size_t next = 0;
  std::vector<std::string> notices;
};

TEST(Devices, AWaitSaysTheWordsOfTheDeviceUsedLastAndChangesThemTheMomentAnotherIsPickedUp) {
  using K = PortEvent::Kind;
  const PortEvent finger{.kind = K::Fingers, .value = 1}, lifted{.kind = K::Fingers, .value = 0};
  const PortEvent stick{.kind = K::PadAxis, .value = 30000}, still{.kind = K::PadAxis, .value = 0};
  const PortEvent gone{.kind = K::PadGone}, key{.kind = K::Key, .value = 'j'};
  // In order: the keyboard's words, whether the wait is for typing, the finger's words, the pad's
  // words.
  const NoticeWords wait{"Press a key", false, "Tap", "Press A"};
  const struct {
    std::vector<PortEvent> before, during;
    std::vector<std::string> notices;
    const char* why;
  } cases[] = {
      {{}, {key}, {"Press a key", ""}, "a keyboard all along"},
      {{finger, lifted}, {key}, {"Tap", "Press a key", ""}, "fingers in play: the wait begins in a finger's words"},
      {{stick, still},
       {finger, lifted, key},
       {"Press A", "Tap", "Press a key", ""},
       "the pad, then a finger, mid-wait"},
      {{finger, lifted},
       {stick, still, gone, key},
       {"Tap", "Press A", "Tap", "Press a key", ""},
       "a pad picked up and pulled out: the finger's words again"},
  };
  for (const auto& c : cases) {
    HandsPort port;
    // With the picture the notice goes over, and a turn before the wait begins.
    port.calls = {c.before, {}};
    // Each event gets a call of its own, so the notice can be shown between two changes of device.
    // In a single batch the words in between could go unseen.
    for (const PortEvent& e : c.during) port.calls.push_back({e});
    Machine machine(port);
    machine.PresentFrame();
    // Drops what the first picture showed, so the list starts with the wait's own words.
    port.notices.clear();
    EXPECT_EQ(RunToEnd(machine, machine.WaitForKey(wait)), Flow::Go) << c.why;
    EXPECT_EQ(port.notices, c.notices) << c.why;
  }
}

TEST(Devices, TheNameSaysAKeyLeftOutInTheWordsOfTheDeviceInHand) {
  HandsPort port;
  // A phone's keyboard: the finger's words stay while it types.
  const auto glass = [](int code) {
    return PortEvent{.kind = PortEvent::Kind::Key, .button = kTypedOnGlass, .value = code};
  };
  // The character the PC lacks and Enter come in separate calls, so the left-out notice is shown
  // before the next key takes it down.
  port.calls = {
      {PortEvent{.kind = PortEvent::Kind::Fingers, .value = 1}}, {}, {glass(kKeyNotPc + 0xD8)}, {glass(kKeyEnter)}};
  Machine machine(port);
  machine.PresentFrame();
  port.notices.clear();
  machine.ShowNotice(kWaitName);
  std::string line;
  EXPECT_EQ(RunToEnd(machine, ReadLine(machine, "Name?", 25, line, kWaitName)), Flow::Go);
  const std::string name(kWaitName.tap);
  // The finger's words come back after the left-out notice. A key from an ordinary keyboard would
  // have switched them to the keyboard's, as in the test above.
  EXPECT_EQ(port.notices,
            (std::vector<std::string>{name + " (typing)", NoticeLeavingOut(name) + " (typing)", name + " (typing)"}));
}

}  // namespace
}  // namespace poprange
