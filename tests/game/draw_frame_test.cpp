// The frame: what is drawn where, and what covers what.
#include <gtest/gtest.h>

#include <memory>

#include "game/draw_frame.hpp"
#include "game/state_init.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// A w x h record of one colour in the bank's slot.
void Solid(BankRef bank, int slot, int w, int h, uint8_t colour) {
  uint16_t* record = bank.Slot(slot);
  record[0] = static_cast<uint16_t>(w * 8);
  record[1] = static_cast<uint16_t>(h);
  for (int i = 0; i < w * h; ++i) reinterpret_cast<uint8_t*>(record)[4 + i] = colour;
}

constexpr uint8_t kBackdrop = 1, kTarget = 40, kSpark = 60, kCrosshair = 26, kAmmoPanel = 80, kScorePanel = 81;

struct Frame {
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(platform);

  Frame() {
    Context& c = *ctx;
    InitGameState(c);
    for (int i = 0; i < 64000; ++i) c.backdrop.Bytes()[4 + i] = kBackdrop;
    for (int s = 0; s <= 8; ++s) {
      Solid(c.targetBank, s, 32, 32, static_cast<uint8_t>(kTarget + s));
      Solid(c.tileBank, s, 32, 32, static_cast<uint8_t>(20 + s));
    }
    for (int s = 0; s <= 6; ++s) Solid(c.sparkBank, s, 5, 5, static_cast<uint8_t>(kSpark + s));
    for (int s = 0; s <= 5; ++s) Solid(c.shellBank, s, 5, 25, static_cast<uint8_t>(70 + s));
    for (int d = 0; d <= 9; ++d) Solid(c.digitBank, d, 8, 8, static_cast<uint8_t>(100 + d));
    Solid(c.ammoPanel, 0, 98, 48, kAmmoPanel);
    Solid(c.scorePanel, 0, 48, 48, kScorePanel);
    // Panels out of the way unless a case puts them somewhere.
    c.state.ammoPanelX = 0;
    c.state.ammoPanelY = 151;
    c.state.scorePanelX = 271;
    c.state.scorePanelY = 151;
    platform.SetClock(1000.0);
    c.state.startTime = 1000.0;
  }
  uint8_t At(int x, int y) const { return ctx->offScreen.Bytes()[4 + 320 * y + x]; }
};

TEST(DrawFrame, LaterItemsCoverEarlierOnes) {
  // One spot, (150, 100), under a growing pile of pictures.
  const struct {
    bool target, spark, crosshair, panel;
    uint8_t seen;
  } cases[] = {
      {false, false, false, false, kBackdrop},   {true, false, false, false, kTarget + 3},  // the slot of its frame
      {true, true, false, false, kSpark + 5},                                               // the slot of its image
      {true, true, true, false, kCrosshair + 2},                                            // slot 6 + recoilFrame
      {true, true, true, true, kAmmoPanel},
  };
  for (const auto& c : cases) {
    Frame f;
    GameState& s = f.ctx->state;
    s.mouseX = 300;  // crosshair elsewhere unless asked for
    s.mouseY = 30;
    if (c.target) {
      f.ctx->targets[0] = TargetRecord{140, 90, 3, TargetState::Up, 8, 1};
      s.targetCount = 1;
    }
    if (c.spark) {
      f.ctx->sparks[0] = SparkRecord{148, 98, 0, 0, 5, SparkLife::Alive};
      s.sparkCount = 1;
    }
    if (c.crosshair) {
      s.mouseX = 150;
      s.mouseY = 100;
      s.recoilFrame = 2;
    }
    if (c.panel) {
      s.ammoPanelX = 145;  // the spot is on the panel, below its shells
      s.ammoPanelY = 60;
    }
    DrawFrame(*f.ctx);
    EXPECT_EQ(f.At(150, 100), c.seen);
  }
}

TEST(DrawFrame, ShellsAndNumbersSitWhereThePanelsHoldThem) {
  Frame f;
  GameState& s = f.ctx->state;
  s.ammoPanelX = 10;
  s.ammoPanelY = 20;
  s.scorePanelX = 200;
  s.scorePanelY = 100;
  s.score = 150;
  s.multiplier = 7;
  f.ctx->ammoSlots[10] = 3;
  f.platform.SetClock(1004.5);  // 90 - 4 = 86 seconds left
  DrawFrame(*f.ctx);

  EXPECT_EQ(f.At(10 + 27, 20 + 15), 70);            // shell 0, loaded
  EXPECT_EQ(f.At(10 + 27 + 60, 20 + 15 + 24), 73);  // shell 10, its stage
  EXPECT_EQ(f.At(10 + 26, 20 + 15), kAmmoPanel);    // the gap before the first
  // The k-th character of each number lands at x + 9k.
  EXPECT_EQ(f.At(200 + 1, 100 + 14), 101);
  EXPECT_EQ(f.At(200 + 10, 100 + 14), 105);
  EXPECT_EQ(f.At(200 + 19, 100 + 21), 100);
  EXPECT_EQ(f.At(200 + 28, 100 + 14), kScorePanel);  // only three digits
  EXPECT_EQ(f.At(200 + 33, 100 + 35), 107);
  EXPECT_EQ(f.At(10 + 7, 20 + 8), 108);
  EXPECT_EQ(f.At(10 + 16, 20 + 8), 106);
  EXPECT_EQ(f.ctx->state.secondsLeft, 86);
}

TEST(DrawFrame, SecondsLeftForAnyClock) {
  // A script's clock may read anything, however far from the game's start.
  const struct {
    double start, clock;
    int16_t left;
  } cases[] = {
      {1000, 1000.0, 90},     {1000, 1000.99, 90}, {1000, 1089.5, 1},       {1000, 1090.0, 0},
      {1000, 1091.0, -1},     {1000, 999.0, 91},   {1000, 33858.0, -32768}, {1000, 33857.0, -32767},
      {36001, 80000, -32768}, {60000, 0.0, 32767}, {32000, 0.0, 32090},
  };
  for (const auto& c : cases) {
    Frame f;
    f.ctx->state.startTime = c.start;
    f.platform.SetClock(c.clock);
    DrawFrame(*f.ctx);
    EXPECT_EQ(f.ctx->state.secondsLeft, c.left) << c.start << " " << c.clock;
  }
}

TEST(DrawFrame, ShowsTheWholeFrameAndLeavesTheBackdropAlone) {
  Frame f;
  f.ctx->targets[0] = TargetRecord{300, 190, 0, TargetState::Up, 8, 1};  // clipped at two edges
  f.ctx->state.targetCount = 1;
  DrawFrame(*f.ctx);
  PresentFrame(*f.ctx);
  EXPECT_EQ(f.platform.FramesShown(), 1u);
  EXPECT_EQ(f.ctx->offScreen.words[0], 2560);
  EXPECT_EQ(f.ctx->offScreen.words[1], 200);
  for (int i = 0; i < 64000; ++i) {
    ASSERT_EQ(f.ctx->machine.display.frame[static_cast<std::size_t>(i)], f.ctx->offScreen.Bytes()[4 + i]) << i;
    ASSERT_EQ(f.ctx->backdrop.Bytes()[4 + i], kBackdrop) << i;
  }
  EXPECT_EQ(f.At(319, 199), kTarget);
}

}  // namespace
}  // namespace poprange
