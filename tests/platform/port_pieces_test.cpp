// What every port shares: the frame pace, the midnight clock, the press
// latch, the palette table and the beep's samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/beep_tone.hpp"
#include "platform/frame_pace.hpp"
#include "platform/palette_table.hpp"
#include "platform/press_latch.hpp"

namespace poprange {
namespace {

TEST(FramePacer, KeepsAGridAndRestartsOnlyWhenAFrameLateIsMissed) {
  // Each step: when the frame is ready, when it should be shown, whether the grid restarted.
  struct Step {
    const char* why;
    uint64_t ready, shownAt;
    bool restarted;
  };
  const Step steps[] = {
      {"first frame at once", 1000, 1000, true},
      {"early frame waits for its deadline", 1010, 1100, false},
      {"on time", 1200, 1200, false},
      {"a little late: at once, grid kept", 1350, 1350, false},
      {"next is back on the grid", 1360, 1400, false},
      {"exactly a period late is still caught up", 1600, 1600, false},
      {"more than a period late starts a new grid", 1900, 1900, true},
      {"and the new grid holds", 1905, 2000, false},
  };
  FramePacer pacer(100);
  for (const Step& s : steps) {
    EXPECT_EQ(pacer.Schedule(s.ready), s.shownAt) << s.why;
    EXPECT_EQ(pacer.Restarted(), s.restarted) << s.why;
  }
  // Allowed four periods late (a replay at 4x): caught up to four, restarted past them.
  FramePacer fast(100);
  fast.Schedule(1000, 4);
  EXPECT_EQ(fast.Schedule(1500, 4), 1500u);
  EXPECT_FALSE(fast.Restarted()) << "four periods late";
  EXPECT_EQ(fast.Schedule(2100, 4), 2100u);
  EXPECT_TRUE(fast.Restarted()) << "more than four periods late";
}

TEST(FramePace, TheFirstFrameShownWaitsAWholePeriodAndUnpacedNone) {
  FramePace pace(1000, 25);  // 40 ticks a frame
  EXPECT_EQ(pace.Due(1000), 1040u);
  EXPECT_EQ(pace.Due(1041), 1080u);
  EXPECT_EQ(pace.Due(2000), 2000u) << "a second late (a hidden page): a new grid";
  EXPECT_TRUE(pace.Restarted());
  FramePace unpaced(1000, 0);
  EXPECT_EQ(unpaced.Due(5), 5u);
  EXPECT_FALSE(unpaced.Paced());
}

// A replay sped up in a host that turns once a display frame (a page's
// animation frames): each turn runs the frames due by then, as the page
// does. The replay's time runs `speed` times the host's; 30 frames a second.
TEST(FramePace, AReplaySpedUpRunsEveryFrameDueInATurnAndAfterAStallNoBurst) {
  struct Case {
    uint64_t speed, turn;  // the host's turn every `turn` microseconds of its time
    uint64_t haste;        // what the replay gives the pace
    double framesPerTurn;
  };
  const Case cases[] = {
      {1, 16667, 1, 0.5},    // play, and a replay at 1x, at 60 Hz
      {2, 16667, 2, 1},      // 2x
      {4, 16667, 4, 2},      // 4x
      {8, 16667, 8, 4},      // 8x at 60 Hz: the frames of 8x, not of 4x
      {8, 33333, 8, 8},      // 8x at 30 Hz
      {8, 6944, 8, 1.6667},  // 8x at 144 Hz
      {8, 16667, 1, 2},      // the grid a frame late restarts, as before: 4x
  };
  for (const Case& c : cases) {
    FramePace pace(1000000, 30);
    uint64_t due = 0, frames = 0, ranInATurn = 0;
    const auto turn = [&](uint64_t hostNow) {
      const uint64_t now = hostNow * c.speed;
      uint64_t ran = 0;
      for (uint64_t shown = now; due <= shown; shown += 10, ++ran) due = pace.Due(shown, c.haste);
      frames += ran;
      ranInATurn = ran;
    };
    constexpr int kTurns = 600;
    for (int i = 1; i <= kTurns; ++i) turn(i * c.turn);
    EXPECT_NEAR(static_cast<double>(frames) / kTurns, c.framesPerTurn, 0.02)
        << c.speed << "x, a turn every " << c.turn << " us";
    // A second without a turn (the page hidden): a new grid, a turn's frames and no more.
    turn((kTurns + 1) * c.turn + 1000000);
    EXPECT_LE(ranInATurn, 2u) << c.speed << "x, the turn after a stall";
  }
}

TEST(MidnightClock, CountsOnFromTheStartWrapsAtMidnightAndStandsStillWhileHeld) {
  MidnightClock clock(86399.5, 1000, 1000);  // half a second before midnight, ticks in ms
  EXPECT_FLOAT_EQ(clock.Read(1000), 86399.5f);
  EXPECT_FLOAT_EQ(clock.Read(1250), 86399.75f);
  EXPECT_LT(clock.Read(1500 - 1), 86400.0f) << "the day's last moment never reads as 86400";
  EXPECT_FLOAT_EQ(clock.Read(2500), 1.0f) << "back to 0 at midnight";

  MidnightClock held(100, 0, 1000);
  held.Hold(2000);
  EXPECT_FLOAT_EQ(held.Read(12000), 102.0f) << "ten seconds hidden do not count";
  held.Hold(13000);  // a second hold changes nothing
  held.Resume(12000);
  EXPECT_FALSE(held.Held());
  EXPECT_FLOAT_EQ(held.Read(13000), 103.0f);
  held.Resume(20000);  // resumed twice: no time taken away
  EXPECT_FLOAT_EQ(held.Read(14000), 104.0f);
}

TEST(PressLatch, APressLastsUntilTheNextReadingEvenIfReleasedBefore) {
  PressLatch latch;
  latch.Move(100, 50);
  latch.Press(Button::Left);
  latch.Release(Button::Left);  // a click quicker than a frame
  EXPECT_TRUE(latch.TakeNews());
  EXPECT_FALSE(latch.TakeNews());
  MouseReading r = latch.Read();
  EXPECT_EQ(r, (MouseReading{100, 50, true, false}));
  EXPECT_FALSE(latch.Read().left) << "read once, then gone";

  latch.Press(Button::Right);  // held: down at every reading until released
  EXPECT_TRUE(latch.TakeNews());
  EXPECT_TRUE(latch.Read().right);
  EXPECT_TRUE(latch.Read().right);
  latch.Press(Button::Right);
  EXPECT_FALSE(latch.TakeNews()) << "still held: no new press";
  latch.ReleaseAll();
  EXPECT_FALSE(latch.Read().right);

  latch.Press(Button::Left);
  latch.Release(Button::Left);
  latch.Forget();  // a click during start-up fires nothing in play
  EXPECT_FALSE(latch.Read().left);
}

TEST(PaletteTable, OpaqueWordsInEitherOrderWithWidenedComponents) {
  Palette palette{};
  palette[1] = {63, 0, 0};
  palette[3] = {0, 0, 63};
  palette[4] = {32, 16, 1};  // 32 -> 130, 16 -> 65, 1 -> 4
  struct Case {
    PixelWords order;
    uint32_t black, red, blue, mixed;
  };
  const Case cases[] = {
      {PixelWords::Argb, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF824104u},
      {PixelWords::Rgba, 0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF044182u},
  };
  for (const Case& c : cases) {
    uint32_t lut[256];
    BuildPaletteTable(palette, c.order, lut);
    EXPECT_EQ(lut[0], c.black);
    EXPECT_EQ(lut[1], c.red);
    EXPECT_EQ(lut[3], c.blue);
    EXPECT_EQ(lut[4], c.mixed);
  }
}

TEST(PaletteTable, ConvertsIntoRowsOfAnyPitchAndFollowsAChangedPalette) {
  Palette palette{};
  palette[2] = {63, 63, 63};
  const uint8_t pixels[] = {2, 0, 0, 2};  // 2 x 2
  const Picture picture{pixels, 2, 2, &palette};
  PaletteTable table(PixelWords::Argb);
  uint32_t out[6] = {1, 1, 1, 1, 1, 1};
  table.Convert(picture, out, 3);
  EXPECT_EQ(out[0], 0xFFFFFFFFu);
  EXPECT_EQ(out[1], 0xFF000000u);
  EXPECT_EQ(out[2], 1u) << "the gap at the end of a row is left alone";
  EXPECT_EQ(out[3], 0xFF000000u);
  EXPECT_EQ(out[4], 0xFFFFFFFFu);
  palette[2] = {63, 0, 0};
  table.Convert(picture, out, 2);
  EXPECT_EQ(out[0], 0xFFFF0000u) << "the table follows the palette";
}

TEST(MakeBeep, SilentEndsFullMiddleAndThePitch) {
  const int rate = 48000;
  std::vector<float> s(BeepSamples(rate));
  ASSERT_EQ(s.size(), 12000u);
  MakeBeep(rate, s.data(), s.size());
  // No click: the first and last samples are silent and the ramp is gentle.
  EXPECT_EQ(s.front(), 0.0f);
  EXPECT_EQ(s.back(), 0.0f);
  EXPECT_LT(std::fabs(s[10]), 0.02f);
  EXPECT_FLOAT_EQ(std::fabs(s[s.size() / 2]), kBeepLevel);
  // 800 Hz: two sign changes a cycle, 200 cycles in a quarter second.
  int flips = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if ((s[i] < 0) != (s[i - 1] < 0)) ++flips;
  EXPECT_NEAR(flips, 400, 2);
}

}  // namespace
}  // namespace poprange
