// Watching a replay: the viewer's keys steer the window and never reach the
// game; the game's frames, keys and clock are the recording's.
#include "platform/watch/watch_platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/watch/fake_window.hpp"
#include "script/script.hpp"

namespace poprange {
namespace {

using testing::FakeWindow;

// Builds a recording with keys due at one frame of play. Each list in then answers one later wait:
// {{'J'}} serves the first wait and leaves nothing for the second.
Script KeysAt(uint64_t frame, std::vector<int> keys, std::vector<std::vector<int>> then = {}) {
  Script s;
  s.frameKeys.push_back({frame, std::move(keys)});
  s.thenKeys = std::move(then);
  return s;
}

// Frames as the game plays them, numbered by their first pixel, the host
// waiting out the pace between them; the keys the game's polls took.
Task<Flow> PlayFrames(Machine& machine, int frames, std::vector<int>& taken, int first = 0) {
  for (int i = first; i < first + frames && machine.Status() == Flow::Go; ++i) {
    if (i > 0) co_await machine.NextFrame();
    machine.BeginFrame();
    machine.display.frame[0] = static_cast<uint8_t>(i);
    machine.PresentFrame();
    while (const std::optional<int> key = machine.PollKey()) taken.push_back(*key);
    machine.EndFrame();
  }
  co_return machine.Status();
}

TEST(WatchPlatform, TheArrowsSetTheSpeedAndTheWindowShowsFramesToMatch) {
  const struct {
    std::vector<int> keys;
    int speed;
    uint64_t presentsFor16;  // window frames for 16 frames of the game
    std::string notice;
  } cases[] = {
      {{}, 0, 16, "Replay"},
      {{kKeyRight}, 1, 8, "Replay 2x"},
      {{kKeyRight, kKeyRight, kKeyRight, kKeyRight}, 3, 2, "Replay 8x"},
      {{kKeyLeft}, -1, 16, "Replay 1/2x"},
      {{kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyRight}, -2, 16, "Replay 1/4x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    FakeWindow window;
    for (int key : c.keys) window.PressAt(0, key);
    HeadlessPlatform recording;
    WatchPlatform watch(window, recording);
    Machine machine(watch);
    machine.SetPace(30);
    const double start = window.now;
    std::vector<int> taken;
    EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 16, taken)), Flow::Go);
    EXPECT_EQ(watch.Speed(), c.speed);
    EXPECT_EQ(window.notices.back(), c.notice);
    EXPECT_EQ(window.presents, c.presentsFor16);
    // The window's time for the frames: 15 paces at 30 a second, at the speed.
    EXPECT_NEAR(window.now - start, std::ldexp(15.0 / 30, -c.speed), 0.02);
    EXPECT_EQ(recording.FramesShown(), 16u) << "every frame plays, whatever the window shows";
    EXPECT_EQ(window.lastFrame, 15) << "the window is never behind by more than the frames it skips";
    EXPECT_TRUE(taken.empty()) << "the viewer's keys are not the game's";
  }
}

TEST(WatchPlatform, SpaceHoldsTheGameOnTheFrameItReached) {
  FakeWindow window;
  window.PressAt(0, kKeyRight);
  window.PressAt(0, kKeyRight);
  HeadlessPlatform recording(KeysAt(3, {'q'}));
  WatchPlatform watch(window, recording);
  Machine machine(watch);
  std::vector<int> taken;
  // At 4x the first three frames are not shown; a pause in the second's
  // wait shows it, and the window's sleeps while paused pass no time of the
  // game, until Space again.
  window.PressAt(0, ' ', 2);
  window.PressAt(0, ' ', 40);
  EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 3, taken)), Flow::Go);
  EXPECT_EQ(window.lastFrame, 1) << "the pause shows the frame the game is at";
  EXPECT_TRUE(watch.Paused());
  EXPECT_EQ(window.notices.back(), "Replay paused: Space goes on");
  const double before = window.now;
  EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 2, taken, 3)), Flow::Go);
  EXPECT_GE(window.now - before, 1.0) << "no frame played during the pause";
  EXPECT_FALSE(watch.Paused());
  EXPECT_EQ(window.notices.back(), "Replay 4x");
  EXPECT_EQ(window.lastFrame, 3) << "the fourth frame is shown, the fifth not";
  EXPECT_EQ(recording.FramesShown(), 5u);
  EXPECT_EQ(taken, std::vector<int>{'q'}) << "the recording's key, in its frame";
}

TEST(WatchPlatform, EscapeOrAClosedWindowStopsTheReplay) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "Escape");
    FakeWindow window;
    if (close) {
      window.CloseAt(3);
    } else {
      window.PressAt(3, kKeyEscape);
    }
    HeadlessPlatform recording;
    WatchPlatform watch(window, recording);
    Machine machine(watch);
    std::vector<int> taken;
    EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 10, taken)), Flow::Quit);
    EXPECT_TRUE(watch.Stopped());
    EXPECT_EQ(recording.FramesShown(), 3u);
    EXPECT_TRUE(taken.empty()) << "Escape ended the replay, not the game";
    EXPECT_TRUE(watch.EndSeen()) << "at once: the viewer is done";
  }
}

TEST(WatchPlatform, AWaitAfterTheGameHoldsAMomentThenTakesTheRecordedKey) {
  for (const int speed : {0, 3, -1}) {
    SCOPED_TRACE(speed);
    FakeWindow window;
    window.answerTheEnd = false;
    for (int i = 0; i < std::abs(speed); ++i) window.PressAt(0, speed > 0 ? kKeyRight : kKeyLeft);
    HeadlessPlatform recording(KeysAt(0, {}, {{'J'}}));
    WatchPlatform watch(window, recording);
    Machine machine(watch);
    machine.ClearScreen();  // the table, say
    const double before = window.now;
    EXPECT_EQ(RunToEnd(machine, machine.WaitForKey("")), Flow::Go);
    const double held = window.now - before;
    EXPECT_GE(held, std::ldexp(WatchPlatform::kWaitSeconds, -speed) - 1e-3);
    EXPECT_LT(held, std::ldexp(WatchPlatform::kWaitSeconds, -speed) + 0.1);
    EXPECT_EQ(machine.PollKey(), 'J');

    // The recording has no key for the next wait: the replay is over, and
    // its last picture stays until the viewer presses a key.
    EXPECT_EQ(RunToEnd(machine, machine.WaitForKey("")), Flow::Quit);
    EXPECT_FALSE(watch.Stopped());
    EXPECT_FALSE(watch.EndSeen());
    ASSERT_FALSE(window.notices.empty());
    EXPECT_EQ(window.notices.back(), "Replay over: click or press a key");
    window.PressAt(0, 'x');
    EXPECT_TRUE(watch.EndSeen());
  }
}

// The viewer's own device steers the replay, and the replay's words name it.
TEST(WatchPlatform, AFingerOrAPadPausesAndEndsTheReplayAndItsNoticesNameTheDeviceInHand) {
  using K = PortEvent::Kind;
  const auto pad = [](PadButton b, int down) {
    return PortEvent{.kind = K::PadButton, .button = static_cast<uint8_t>(b), .value = down};
  };
  const PortEvent finger{.kind = K::Fingers, .value = 1}, lifted{.kind = K::Fingers, .value = 0};
  const struct {
    std::vector<PortEvent> press;  // pauses, and again goes on
    std::string paused, over;
    const char* why;
  } cases[] = {
      {{PortEvent{.kind = K::Key, .value = ' '}},
       "Replay paused: Space goes on",
       "Replay over: click or press a key",
       "the keyboard"},
      {{finger, lifted}, "Replay paused: tap to go on", "Replay over: tap to close", "a finger"},
      {{pad(PadButton::A, 1), pad(PadButton::A, 0)}, "Replay paused: A goes on", "Replay over: press A", "a pad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    window.answerTheEnd = false;
    for (const PortEvent& e : c.press) window.SendAt(1, e, 2);
    for (const PortEvent& e : c.press) window.SendAt(1, e, 40);
    HeadlessPlatform recording;
    WatchPlatform watch(window, recording);
    Machine machine(watch);
    std::vector<int> taken;
    EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 4, taken)), Flow::Go);
    EXPECT_NE(std::find(window.notices.begin(), window.notices.end(), c.paused), window.notices.end());
    EXPECT_FALSE(watch.Paused()) << "the second press goes on";
    EXPECT_EQ(window.notices.back(), "Replay");
    EXPECT_FALSE(watch.EndSeen());
    EXPECT_EQ(window.notices.back(), c.over);
    for (const PortEvent& e : c.press) window.SendAt(0, e);
    EXPECT_TRUE(watch.EndSeen()) << "the device that the words name ends it";
    EXPECT_TRUE(taken.empty());
  }
  // The d-pad sets the speed as the arrows do.
  FakeWindow window;
  window.SendAt(0, pad(PadButton::Right, 1));
  window.SendAt(0, pad(PadButton::Right, 1));
  window.SendAt(0, pad(PadButton::Left, 1));
  HeadlessPlatform recording;
  WatchPlatform watch(window, recording);
  Machine machine(watch);
  std::vector<int> taken;
  EXPECT_EQ(RunToEnd(machine, PlayFrames(machine, 2, taken)), Flow::Go);
  EXPECT_EQ(watch.Speed(), 1);
  EXPECT_EQ(window.notices.back(), "Replay 2x");
}

TEST(WatchPlatform, TakesTheRecordingsRunOfOneReadingAtOnce) {
  const ScriptParse parse = ParseScript("clock 1.5*5 2\n");
  ASSERT_FALSE(parse.error);
  HeadlessPlatform recording(parse.script);
  FakeWindow window;
  WatchPlatform watch(window, recording);
  EXPECT_EQ(watch.Clock(), 1.5f);
  EXPECT_EQ(watch.TakeRepeatedReadings(99), 4u);
  EXPECT_EQ(watch.Clock(), 2.0f);
}

}  // namespace
}  // namespace poprange
