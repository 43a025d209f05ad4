// Watching a replay: the viewer's keys steer the window and never reach the
// game; the game's frames, keys and clock are the recording's.
#include "platform/watch/watch_platform.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/watch/fake_window.hpp"
#include "script/script.hpp"

namespace poprange {
namespace {

using testing::FakeWindow;

// Frames numbered by their first pixel, so the window's last one can be told.
struct Frames {
  std::array<std::array<uint8_t, 4>, 64> pixels{};
  Frames() {
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i][0] = static_cast<uint8_t>(i);
  }
  Picture operator[](std::size_t i) const { return Picture{pixels[i].data(), 2, 2, nullptr}; }
};

Script KeysAt(uint64_t frame, std::vector<int> keys, std::vector<std::vector<int>> then = {}) {
  Script s;
  s.frameKeys.push_back({frame, std::move(keys)});
  s.thenKeys = std::move(then);
  return s;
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
      {{kKeyLeft}, -1, 32, "Replay 1/2x"},
      {{kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyRight}, -2, 64, "Replay 1/4x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    FakeWindow window;
    for (int key : c.keys) window.PressAt(0, key);
    HeadlessPlatform recording;
    WatchPlatform watch(window, recording);
    Keyboard game;
    EXPECT_EQ(watch.PollInput(game), Flow::Go);
    EXPECT_EQ(watch.Speed(), c.speed);
    EXPECT_EQ(window.notices.back(), c.notice);
    Frames frames;
    for (std::size_t i = 0; i < 16; ++i) {
      watch.PresentFrame(frames[i]);
      watch.WaitFrame();
    }
    EXPECT_EQ(window.presents, c.presentsFor16);
    EXPECT_EQ(recording.FramesShown(), 16u) << "every frame plays, whatever the window shows";
    EXPECT_EQ(window.lastFrame[0], 15) << "the window is never behind by more than the frames it skips";
    EXPECT_TRUE(game.Empty()) << "the viewer's keys are not the game's";
  }
}

TEST(WatchPlatform, SpaceHoldsTheGameOnTheFrameItReached) {
  FakeWindow window;
  window.PressAt(0, kKeyRight);
  window.PressAt(0, kKeyRight);
  HeadlessPlatform recording(KeysAt(2, {'q'}));
  WatchPlatform watch(window, recording);
  Keyboard game;
  EXPECT_EQ(watch.PollInput(game), Flow::Go);
  EXPECT_EQ(watch.Speed(), 2);
  Frames frames;
  watch.PresentFrame(frames[0]);
  watch.PresentFrame(frames[1]);
  EXPECT_EQ(window.presents, 0u) << "4x: the first three frames are not shown";
  window.PressAt(0, ' ');
  window.PressAt(0, ' ', true);  // the first wait of the pause ends it
  watch.PresentFrame(frames[2]);
  EXPECT_EQ(window.presents, 1u) << "the pause shows the frame the game is at";
  EXPECT_EQ(window.lastFrame[0], 2);
  EXPECT_EQ(window.waits, 1u);
  EXPECT_EQ(recording.FramesShown(), 3u) << "no frame played during the pause";
  EXPECT_FALSE(watch.Paused());
  EXPECT_EQ(window.notices[window.notices.size() - 2], "Replay paused: Space goes on");
  EXPECT_EQ(window.notices.back(), "Replay 4x");
  EXPECT_EQ(watch.PollInput(game), Flow::Go);
  EXPECT_EQ(game.Take(), 'q') << "the recording's key, in its frame";
  EXPECT_TRUE(game.Empty());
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
    Frames frames;
    Keyboard game;
    for (std::size_t i = 0; i < 3; ++i) watch.PresentFrame(frames[i]);
    EXPECT_EQ(watch.PollInput(game), Flow::Quit);
    EXPECT_TRUE(watch.Stopped());
    EXPECT_EQ(watch.WaitInput(game), Flow::Quit);
    EXPECT_TRUE(game.Empty()) << "Escape ended the replay, not the game";
    watch.HoldTheEnd();  // returns at once: the viewer is done
  }
}

TEST(WatchPlatform, AWaitAfterTheGameHoldsAMomentThenTakesTheRecordedKey) {
  for (const int speed : {0, 3, -1}) {
    SCOPED_TRACE(speed);
    FakeWindow window;
    for (int i = 0; i < std::abs(speed); ++i) window.PressAt(0, speed > 0 ? kKeyRight : kKeyLeft);
    HeadlessPlatform recording(KeysAt(0, {}, {{'J'}}));
    WatchPlatform watch(window, recording);
    Machine machine(watch);
    EXPECT_EQ(watch.PollInput(machine.keys), Flow::Go);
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
    window.PressAt(window.presents, 'x', true);
    const uint64_t waits = window.waits;
    watch.HoldTheEnd();
    EXPECT_GT(window.waits, waits);
    EXPECT_EQ(window.notices.back(), "Replay over: click or press a key");
  }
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
