// The device used last, told from the events alone, and the words it picks.
#include "platform/device_words.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace poprange {
namespace {

// Designated initialisers must follow the order in which PortEvent declares its members, so button
// is set before value although the parameters run the other way.
constexpr PortEvent Event(PortEvent::Kind kind, int value = 0, uint8_t button = 0) {
  return PortEvent{.kind = kind, .button = button, .value = value};
}
constexpr PortEvent kKey = Event(PortEvent::Kind::Key, 'a');
// Differs from kKey only in its button field, which is what tells the screen's keyboard from a
// real one.
constexpr PortEvent kGlassKey = Event(PortEvent::Kind::Key, 'a', kTypedOnGlass);
constexpr PortEvent kClick = Event(PortEvent::Kind::Press);
constexpr PortEvent kFinger = Event(PortEvent::Kind::Fingers, 1);
constexpr PortEvent kPadA = Event(PortEvent::Kind::PadButton, 1, static_cast<uint8_t>(PadButton::A));
constexpr PortEvent kPadAUp = Event(PortEvent::Kind::PadButton, 0, static_cast<uint8_t>(PadButton::A));
constexpr PortEvent kStickHeld = Event(PortEvent::Kind::PadAxis, -20000);
constexpr PortEvent kStickDrift = Event(PortEvent::Kind::PadAxis, 3000);
constexpr PortEvent kPadGone = Event(PortEvent::Kind::PadGone);
// A mouse at (x, y) in the driver's units (two across to a game pixel).
constexpr PortEvent At(int16_t x, int16_t y) { return PortEvent{.kind = PortEvent::Kind::Point, .x = x, .y = y}; }
// A held-still mouse moved by (x, y).
constexpr PortEvent By(int16_t x, int16_t y) { return PortEvent{.kind = PortEvent::Kind::Move, .x = x, .y = y}; }

TEST(LastDevice, IsTheOneThatDidSomethingLastAndAPadPulledOutLeavesTheOneBefore) {
  using K = Device;
  // Mouse travel is the distance from a resting spot, not the length of the path, and each axis is
  // judged alone. From (300, 100) to (307, 103) is 3.5 pixels across and 3 down, still the pad's.
  // Use of the pad sets a new spot: with the stick held at 306, moving to 310 counts as 2 pixels,
  // not 5. Relative moves are summed with their signs: (5, 2) and (-3, 1) make 1 pixel across and
  // 3 down, while (5, 2) and (3, 1) make 4 across, enough for the mouse.
  const struct {
    std::vector<PortEvent> events;
    Device used;
    const char* why;
  } cases[] = {
      {{}, K::MouseAndKeys, "nothing yet: a mouse and keys"},
      {{kFinger}, K::Touch, "a finger on the glass"},
      {{kFinger, kClick}, K::MouseAndKeys, "a click after it"},
      {{kFinger, kKey}, K::MouseAndKeys, "a key typed on a keyboard"},
      {{kFinger, kGlassKey}, K::Touch, "a key of the touch screen's own keyboard"},
      {{kPadA}, K::Pad, "a pad's button"},
      {{kPadAUp}, K::Pad, "a button let go (the one that started a page's game)"},
      {{kStickHeld}, K::Pad, "a stick held over"},
      {{kStickDrift}, K::MouseAndKeys, "a stick drifting inside its dead zone"},
      {{At(300, 100), kPadA, At(307, 103)}, K::Pad, "a mouse nudged less than 4 game pixels"},
      {{At(300, 100), kPadA, At(308, 100)}, K::MouseAndKeys, "a mouse moved 4 game pixels across"},
      {{At(300, 100), kPadA, At(300, 96)}, K::MouseAndKeys, "or 4 down"},
      {{At(300, 100), kPadA, At(306, 97), At(294, 103), At(300, 100)}, K::Pad, "a mouse jittering in place"},
      {{At(300, 100), kPadA, At(306, 100), kStickHeld, At(310, 100)}, K::Pad, "counted from the pad's last use"},
      {{kPadA, At(600, 190)}, K::Pad, "the first pointing says where the mouse is, not that it moved"},
      {{kFinger, At(300, 100), At(320, 100)}, K::MouseAndKeys, "a mouse moved after a finger"},
      {{kPadA, By(0, 0), By(5, 2), By(-3, 1)}, K::Pad, "a held-still mouse nudged"},
      {{kPadA, By(5, 2), By(3, 1)}, K::MouseAndKeys, "and moved"},
      {{kFinger, kPadA, kPadGone}, K::Touch, "the pad pulled out: the finger again"},
      {{kFinger, kPadA, kKey, kPadGone}, K::MouseAndKeys, "a pad pulled out when it is not in hand"},
      {{kPadA, kPadGone}, K::MouseAndKeys, "a pad alone pulled out"},
  };
  for (const auto& c : cases) {
    // A new LastDevice for each case, since the result depends on all the events taken so far.
    LastDevice last;
    for (const PortEvent& e : c.events) last.Take(e);
    EXPECT_EQ(last.Used(), c.used) << c.why;
  }
  LastDevice last;
  // Take tells whether the device in use changed: the first finger replaces the mouse and keys it
  // starts with.
  EXPECT_TRUE(last.Take(kFinger));
  EXPECT_FALSE(last.Take(kFinger)) << "the same device again is no change";
}

TEST(NoticeWords, EachDeviceHasItsWordsAndOneWithoutItsOwnHasTheMouseAndKeys) {
  // The empty braces leave touch without words of its own, so it falls back to the mouse's, while
  // the pad has its own.
  constexpr NoticeWords words{"Click to end", true, {}, "Press A to end"};
  EXPECT_EQ(words.For(Device::MouseAndKeys).text, "Click to end");
  EXPECT_EQ(words.For(Device::Touch).text, "Click to end");
  EXPECT_EQ(words.For(Device::Pad).text, "Press A to end");
  // The typing flag is kept even where the pad's own words replace the text.
  EXPECT_TRUE(words.For(Device::Pad).typing);
  EXPECT_TRUE(NoticeWords{}.For(Device::Touch).text.empty());
}

}  // namespace
}  // namespace poprange
