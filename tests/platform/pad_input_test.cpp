// A controller as mouse readings and keys: the stick's curve, the triggers
// and buttons as the mouse's buttons, the d-pad's nudge, Back held, and the
// letter wheel's turns as the keys they stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pad_input.hpp"

namespace poprange {
namespace {

// Empties the queue in order, so a later check sees only the keys that came after it.
std::vector<int> Drain(Keyboard& keys) {
  std::vector<int> out;
  while (auto k = keys.Take()) out.push_back(*k);
  return out;
}

// What line input would make of the keys: letters added, Backspace taking one off.
std::string Typed(const std::vector<int>& keys) {
  std::string line;
  for (int k : keys) {
    if (k == kKeyBackspace) {
      // Backspace on an empty line does nothing, and pop_back on an empty string would be
      // undefined.
      if (!line.empty()) line.pop_back();
    } else if (k >= 32 && k < 127) {
      line += static_cast<char>(k);
    }
  }
  return line;
}

TEST(StickResponse, NothingInTheDeadZoneSlowNearItFullAtTheRimAndTheSameEveryWay) {
  EXPECT_EQ(StickResponse(0.19, 0, 1).x, 0);
  EXPECT_EQ(StickResponse(0.1, -0.1, 1).y, 0);
  const double small = StickResponse(0.3, 0, 1).x;
  EXPECT_GT(small, 0);
  EXPECT_LT(small, 10) << "a small push corrects by a few pixels a second";
  EXPECT_NEAR(StickResponse(1, 0, 1).x, kStickFullSpeed, 1e-9) << "a sweep across 320 pixels in 2/3 s";
  EXPECT_NEAR(StickResponse(0, -1, 2).y, -2 * kStickFullSpeed, 1e-9) << "sensitivity scales it";
  // The length of (0.8, 0.8) is about 1.13, past the rim, and the two axes must still come out
  // equal.
  const StickSpeed diagonal = StickResponse(0.8, 0.8, 1);
  EXPECT_NEAR(diagonal.x, diagonal.y, 1e-9);
  EXPECT_NEAR(StickResponse(2, 0, 1).x, kStickFullSpeed, 1e-9) << "past the rim is the rim";
  // Starting from 0 also rules out a negative speed at the first step, and from there a harder
  // push may never be slower.
  double last = 0;
  for (double v = 0.2; v <= 1.0; v += 0.05) {
    EXPECT_GE(StickResponse(v, 0, 1).x, last) << v;
    last = StickResponse(v, 0, 1).x;
  }
}

// The position is in driver units, two to a game pixel across and one down. Axis only records
// where the stick is; Advance turns that and the time passed into movement.
TEST(PadInput, TheStickMovesTheAimInDriverUnitsKeepingWhatIsLeftOverAndStopsAtTheEdges) {
  PadInput pad;
  PressLatch latch;
  Keyboard keys;
  int16_t x = 320, y = 100;
  pad.Axis(PadAxis::LeftX, 1, latch);
  pad.Advance(0.1, x, y, keys);
  EXPECT_EQ(x, 320 + 96) << "48 pixels in a tenth, two units a pixel";
  EXPECT_EQ(y, 100);
  pad.Axis(PadAxis::LeftX, 0, latch);
  pad.Axis(PadAxis::RightY, 0.3, latch);  // the right stick too, slowly
  int16_t moved = y;
  // At 0.3 the stick moves under 10 pixels a second, so one step of a thirtieth is less than a
  // third of a unit. Cutting each step to whole units would never move the aim; the remainder has
  // to be carried over.
  for (int i = 0; i < 30; ++i) pad.Advance(1.0 / 30, x, moved, keys);
  EXPECT_GT(moved, y) << "fractions of a unit add up";
  EXPECT_LT(moved, y + 10);
  pad.Axis(PadAxis::RightY, -1, latch);
  // Three seconds at full speed would be 1440 units up, far more than there is room for, so the
  // aim must stop at 0.
  for (int i = 0; i < 30; ++i) pad.Advance(0.1, x, moved, keys);
  EXPECT_EQ(moved, 0);
  pad.Axis(PadAxis::RightY, 0, latch);
  pad.Axis(PadAxis::LeftX, 1, latch);
  // The five seconds count as 0.1, which gives 96 units as in the first step. Without the limit a
  // stall would throw the aim across the screen.
  pad.Advance(5, x, y, keys);
  EXPECT_EQ(x, 320 + 96 + 96) << "a late frame moves no further than a tenth of a second";
  pad.Unplugged(latch);
  // No Axis call has put LeftX back to 0, so only Unplugged can have stopped the movement.
  pad.Advance(0.1, x, y, keys);
  EXPECT_EQ(x, 320 + 96 + 96) << "a pad pulled out leaves the stick at rest";
  EXPECT_TRUE(keys.Empty());
}

TEST(PadInput, TheDpadNudgesByOnePixelOfTheGameAPress) {
  PadInput pad;
  PressLatch latch;
  Keyboard keys;
  int16_t x = 100, y = 100;
  pad.Button(PadButton::Right, true, keys, latch);
  pad.Button(PadButton::Right, false, keys, latch);
  pad.Button(PadButton::Up, true, keys, latch);
  // Right was let go before this step and still counts: a press stores its nudge until the next
  // Advance. One pixel is 2 units across but 1 down, hence 102 and 99.
  pad.Advance(0.02, x, y, keys);
  EXPECT_EQ(x, 102);
  EXPECT_EQ(y, 99);
  pad.Advance(0.02, x, y, keys);
  EXPECT_EQ(y, 99) << "held, it moves no more";
}

TEST(PadInput, TriggersAndButtonsAreTheMouseButtonsHeldWhileEitherIsDown) {
  PadInput pad;
  PressLatch latch;
  Keyboard keys;
  pad.Axis(PadAxis::RightTrigger, 0.4, latch);
  EXPECT_FALSE(latch.Read().left) << "a trigger half way is not yet down";
  pad.Axis(PadAxis::RightTrigger, 0.9, latch);
  pad.Button(PadButton::A, true, keys, latch);
  pad.Axis(PadAxis::RightTrigger, 0.4, latch);
  EXPECT_TRUE(latch.Read().left) << "down past the half, held above the third";
  pad.Axis(PadAxis::RightTrigger, 0.0, latch);
  // The reading just before used up the latched press, so left is down here only because A is
  // still held. The trigger and A are tracked apart, and letting go of one must not release the
  // other.
  EXPECT_TRUE(latch.Read().left) << "A still holds it";
  pad.Button(PadButton::A, false, keys, latch);
  EXPECT_FALSE(latch.Read().left);
  pad.Button(PadButton::X, true, keys, latch);
  pad.Button(PadButton::X, false, keys, latch);
  EXPECT_TRUE(latch.Read().right) << "a press shorter than a frame still counts";
  pad.Axis(PadAxis::LeftTrigger, 1, latch);
  pad.Unplugged(latch);
  // A press lasts until it has been read once, even when released before. This reading takes the
  // left trigger's press away, so the next one shows only what is still held.
  latch.Read();
  EXPECT_FALSE(latch.Read().right) << "pulled out, nothing stays down";
  EXPECT_TRUE(keys.Empty()) << "in play no button is a key";
}

TEST(PadInput, AtAWaitAOrStartIsAClickAndBackHeldASecondIsEscapeOnce) {
  PadInput pad;
  PressLatch latch;
  Keyboard keys;
  // The first flag says the game is waiting for a key, the second that it is waiting for a name.
  pad.SetWait(true, false);
  pad.Button(PadButton::A, true, keys, latch);
  pad.Button(PadButton::A, false, keys, latch);
  pad.Button(PadButton::Start, true, keys, latch);
  pad.Button(PadButton::B, true, keys, latch);
  // Three presses give two keys: B gives none, and letting A go adds none.
  EXPECT_EQ(Drain(keys), (std::vector<int>{kKeyOther, kKeyOther}));
  pad.SetWait(false, false);
  pad.Button(PadButton::Start, true, keys, latch);
  EXPECT_TRUE(keys.Empty()) << "Start in play is nothing";

  int16_t x = 0, y = 0;
  pad.Button(PadButton::Back, true, keys, latch);
  // 29 steps of a thirtieth come to about 0.97 seconds, just short of the limit.
  for (int i = 0; i < 29; ++i) pad.Advance(1.0 / 30, x, y, keys);
  EXPECT_TRUE(keys.Empty()) << "not yet a second";
  // Two more seconds pass the limit early on and keep holding, so a second Escape would show up
  // here.
  for (int i = 0; i < 60; ++i) pad.Advance(1.0 / 30, x, y, keys);
  EXPECT_EQ(Drain(keys), (std::vector<int>{kKeyEscape}));
  pad.Button(PadButton::Back, false, keys, latch);
  pad.Button(PadButton::Back, true, keys, latch);
  pad.Advance(0.1, x, y, keys);
  pad.Button(PadButton::Back, false, keys, latch);
  // Three seconds pass after a hold of 0.1. An Escape would mean that the count ran on after the
  // release or was left over from the long hold.
  for (int i = 0; i < 30; ++i) pad.Advance(0.1, x, y, keys);
  EXPECT_TRUE(keys.Empty()) << "a short press of Back is nothing";
}

TEST(LetterWheel, TurnsComeAsTheKeysTheyStandForAndLineInputSeesTheName) {
  struct Case {
    const char* why;
    std::vector<PadButton> presses;
    std::string name;
  };
  using B = PadButton;
  // The wheel runs from A up to 9, then the blank, then A again. Going down from A therefore gives
  // the blank and then 9, and from an empty place up starts at A and down at the blank.
  const Case cases[] = {
      {"up is A, up again B", {B::Up, B::Up, B::A}, "B"},
      {"down from an empty place is the blank, then 9", {B::Down, B::Down, B::Start}, "9"},
      {"right takes the next letter", {B::Up, B::Right, B::Up, B::Up, B::Up, B::A}, "AC"},
      {"the wheel goes round: A down is the blank", {B::Up, B::Down, B::Down, B::A}, "9"},
      {"left erases the letter under the cursor", {B::Up, B::Right, B::Up, B::Left, B::A}, "A"},
      {"left from an empty place goes back onto the letter", {B::Up, B::Right, B::Left, B::Up, B::A}, "B"},
      {"right on an empty place waits for a letter", {B::Right, B::Right, B::Up, B::A}, "A"},
      {"left with nothing typed types nothing", {B::Left, B::Left, B::A}, ""},
  };
  for (const Case& c : cases) {
    PadInput pad;
    PressLatch latch;
    Keyboard keys;
    pad.SetWait(true, true);
    for (PadButton b : c.presses) {
      pad.Button(b, true, keys, latch);
      pad.Button(b, false, keys, latch);
    }
    const std::vector<int> typed = Drain(keys);
    // Stops the test here, since back() on an empty vector is undefined. Even the case with no
    // letters must give Enter.
    ASSERT_FALSE(typed.empty()) << c.why;
    EXPECT_EQ(typed.back(), kKeyEnter) << c.why;
    EXPECT_EQ(Typed(typed), c.name) << c.why;
    EXPECT_FALSE(latch.Read().left) << c.why << ": A at the name fires nothing";
  }
  PadInput pad;
  PressLatch latch;
  Keyboard keys;
  pad.SetWait(true, true);
  pad.Button(PadButton::Up, true, keys, latch);
  pad.Button(PadButton::Up, true, keys, latch);
  // The exact keys matter here: a turn of the wheel first takes back the letter it typed before,
  // so line input needs to know nothing of the wheel.
  EXPECT_EQ(Drain(keys), (std::vector<int>{'A', kKeyBackspace, 'B'}));
}

// Keeps a copy of the events in the order they were sent, so a test can check both their number
// and their order.
struct Taken final : EventSink {
  void Take(const PortEvent& e) override { events.push_back(e); }
  std::vector<PortEvent> events;
};

// PadChanges remembers the last reading and sends only the differences, axes before buttons.
TEST(PadChanges, APadReadWholeSendsWhatChangedAndItsGoingOnce) {
  PadChanges changes;
  Taken sink;
  PadReading reading;
  reading.axes[static_cast<std::size_t>(PadAxis::LeftX)] = -1.5;  // past the rim: as far as it goes
  reading.axes[static_cast<std::size_t>(PadAxis::RightTrigger)] = 0.5;
  reading.buttons[static_cast<std::size_t>(PadButton::A)] = true;
  changes.Read(&reading, sink);
  ASSERT_EQ(sink.events.size(), 3U);
  EXPECT_EQ(sink.events[0].kind, PortEvent::Kind::PadAxis);
  EXPECT_EQ(sink.events[0].button, static_cast<uint8_t>(PadAxis::LeftX));
  EXPECT_EQ(sink.events[0].value, -32767);
  EXPECT_EQ(sink.events[1].button, static_cast<uint8_t>(PadAxis::RightTrigger));
  // Axes are scaled to 32767 and rounded: 0.5 gives 16383.5, sent as 16384.
  EXPECT_EQ(sink.events[1].value, 16384);
  EXPECT_EQ(sink.events[2].kind, PortEvent::Kind::PadButton);
  EXPECT_EQ(sink.events[2].button, static_cast<uint8_t>(PadButton::A));
  EXPECT_EQ(sink.events[2].value, 1);

  sink.events.clear();
  changes.Read(&reading, sink);
  EXPECT_TRUE(sink.events.empty()) << "the same reading again is no news";

  reading.buttons[static_cast<std::size_t>(PadButton::A)] = false;
  reading.axes[static_cast<std::size_t>(PadAxis::LeftX)] = -kStickDeadZone / 2;
  changes.Read(&reading, sink);
  // The trigger is still at 0.5 and sends nothing. The stick comes first, so events[1] is A let
  // go.
  ASSERT_EQ(sink.events.size(), 2U);
  EXPECT_EQ(sink.events[1].value, 0);

  sink.events.clear();
  // A null reading means no pad is there. The first one after a pad sends PadGone, the second has
  // nothing left to report.
  changes.Read(nullptr, sink);
  changes.Read(nullptr, sink);
  ASSERT_EQ(sink.events.size(), 1U);
  EXPECT_EQ(sink.events[0].kind, PortEvent::Kind::PadGone);
  // Plugged in again, it starts from nothing held.
  sink.events.clear();
  // The comparison is now with a pad at rest, not with the reading before it went. LeftX off
  // centre and the trigger at half are the two differences; A is up, as at rest.
  changes.Read(&reading, sink);
  EXPECT_EQ(sink.events.size(), 2U);
}

}  // namespace
}  // namespace poprange
