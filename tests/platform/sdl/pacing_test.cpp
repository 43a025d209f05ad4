// The frame pacer's deadlines, the palette table and the beep's samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/convert.hpp"
#include "platform/sdl/pacing.hpp"
#include "platform/sdl/tone.hpp"

namespace poprange::sdl {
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
}

TEST(BuildArgbTable, OpaqueWordsWithWidenedComponents) {
  Palette palette{};
  palette[1] = {63, 0, 0};
  palette[2] = {0, 63, 0};
  palette[3] = {0, 0, 63};
  palette[4] = {32, 16, 1};
  uint32_t lut[256];
  BuildArgbTable(palette, lut);
  EXPECT_EQ(lut[0], 0xFF000000u);
  EXPECT_EQ(lut[1], 0xFFFF0000u);
  EXPECT_EQ(lut[2], 0xFF00FF00u);
  EXPECT_EQ(lut[3], 0xFF0000FFu);
  EXPECT_EQ(lut[4], 0xFF824104u);  // 32 -> 130, 16 -> 65, 1 -> 4

  const uint8_t src[] = {4, 0, 255, 3};
  lut[255] = 0x12345678u;
  uint32_t dst[4] = {};
  ConvertIndexed(src, 4, lut, dst);
  EXPECT_EQ(dst[0], lut[4]);
  EXPECT_EQ(dst[1], lut[0]);
  EXPECT_EQ(dst[2], 0x12345678u);
  EXPECT_EQ(dst[3], lut[3]);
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
}  // namespace poprange::sdl
