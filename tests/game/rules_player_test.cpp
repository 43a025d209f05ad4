// The player's side of a frame: aim, panels, recoil, reload, shots, hits, score.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/context.hpp"
#include "game/player.hpp"
#include "game/state_init.hpp"
#include "game/targets.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// Byte 0 counts as transparent in the hit test; 9 is just one value that is not 0.
constexpr uint8_t kOpaque = 9;

// GoogleTest builds a new fixture for each test, so no test sees another's Context. Inside a test,
// the loops over cases call InitGameState to start over; that empties the target and spark tables
// but leaves the pictures in targetBank standing, so several tests fill them once before the loop.
// Expected random values come from a copy of ctx->random that makes the same draws as the rules.
class PlayerRules : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<Context>(platform);
    InitGameState(*ctx);
    // A fixed seed makes every run draw the same values. It is set after InitGameState, so nothing
    // done there can disturb the sequence.
    ctx->random.Seed(99);
    // The shot mark: a 5 x 5 picture with bytes 1..25.
    ctx->sparkBank.words[0] = 5 * 8;
    ctx->sparkBank.words[1] = 5;
    // The two header words take four bytes, so pixel p sits at byte 4 + p. Distinct values from 1
    // up reveal a shifted copy as well as a missing one.
    for (int p = 0; p < 25; ++p) ctx->sparkBank.Bytes()[4 + p] = static_cast<uint8_t>(p + 1);
  }

  // Fills slot of targetBank with a 32 x 32 picture, pixel (col, row) from f.
  void TargetPicture(int slot, const std::function<uint8_t(int, int)>& f) {
    // A slot is 514 words: two header words and 32 * 32 = 1024 pixel bytes, which are 512 words.
    // Slot 1 therefore starts at byte 1028, and its pixel (2, 1) is byte 1028 + 4 + 32 + 2 = 1066.
    const int n = 514 * slot;
    ctx->targetBank.words[n] = 32 * 8;
    ctx->targetBank.words[n + 1] = 32;
    for (int row = 0; row < 32; ++row)
      for (int col = 0; col < 32; ++col) ctx->targetBank.Bytes()[2 * n + 4 + 32 * row + col] = f(col, row);
  }

  // Appends a record directly, without the random draws TrySpawnTarget makes. The last two values
  // are the lift speed and frame step a spawned target starts with. The reference names a slot in
  // the table, so it follows this target only until a removal moves records.
  TargetRecord& PutTarget(int16_t x, int16_t y, int16_t frame = 0, TargetState state = TargetState::Up) {
    TargetRecord& t = ctx->targets[ctx->state.targetCount++];
    t = TargetRecord{x, y, frame, state, 8, 1};
    return t;
  }

  void Aim(int16_t x, int16_t y) {
    ctx->state.mouseX = x;
    ctx->state.mouseY = y;
  }

  // One frame's rules in the loop's order (drawing plays no part in them).
  void RunRules() {
    // ReadAim comes first because the later rules use its position and buttons. AdvanceShells must
    // precede TryFire, or a shell spent in this frame would already show stage 2 at its end
    // instead of stage 1.
    ReadAim(*ctx);
    MovePanels(*ctx);
    UpdateRecoil(*ctx);
    TryReload(*ctx);
    AdvanceShells(*ctx);
    TryFire(*ctx);
    TrySpawnTarget(*ctx);
    UpdateSparks(*ctx);
    UpdateTargets(*ctx);
  }

  // Declared before ctx because members are destroyed in reverse order: the Context built on the
  // platform goes first.
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx;
};

uint8_t AllOpaque(int, int) { return kOpaque; }
// Columns 0..15 transparent, 16..31 opaque.
uint8_t RightHalf(int col, int) { return col >= 16 ? kOpaque : 0; }

TEST_F(PlayerRules, ReadAimHalvesTheDriversX) {
  struct Case {
    MouseReading mouse;
    bool left, right;
    int16_t x, y;
  };
  // The driver counts x in half pixels: 639 / 2 = 319 is the last column of the screen, and 201 /
  // 2 = 100 drops the odd half. The y value passes through unchanged.
  const Case cases[] = {
      {{639, 199, true, false}, true, false, 319, 199},
      {{0, 0, false, true}, false, true, 0, 0},
      {{201, 7, true, true}, true, true, 100, 7},
  };
  for (const Case& c : cases) {
    platform.SetMouse(c.mouse);
    ReadAim(*ctx);
    EXPECT_EQ(ctx->state.leftButton, c.left);
    EXPECT_EQ(ctx->state.rightButton, c.right);
    EXPECT_EQ(ctx->state.mouseX, c.x);
    EXPECT_EQ(ctx->state.mouseY, c.y);
  }
}

TEST_F(PlayerRules, HitBoxIsStrictOnAllFourSides) {
  struct Case {
    int16_t x, y;
    bool hit;
    const char* why;
  };
  // A target at (100, 50) is hit for x from 101 to 131 and y from 51 to 81. Both comparisons are
  // strict, so column 0 and row 0 of the picture can never be hit, while column 31 and row 31 can.
  const Case cases[] = {
      {100, 60, false, "left edge"},   {101, 60, true, "first column inside"},
      {131, 60, true, "column 31"},    {132, 60, false, "past the right edge"},
      {110, 50, false, "top edge"},    {110, 51, true, "first row inside"},
      {110, 81, true, "row 31"},       {110, 82, false, "past the bottom"},
      {101, 51, true, "inner corner"}, {100, 50, false, "outer corner"},
  };
  TargetPicture(0, AllOpaque);
  TargetPicture(1, AllOpaque);  // so a read past slot 0 would find opaque bytes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    PutTarget(100, 50);
    ctx->state.multiplier = 3;
    Aim(c.x, c.y);
    TestHits(*ctx);
    // A hit scores 10 times the multiplier as it stood before the shot, 10 * 3 = 30, and only then
    // raises it to 4. A miss puts it back to 1.
    EXPECT_EQ(ctx->state.score, c.hit ? 30 : 0);
    EXPECT_EQ(ctx->state.multiplier, c.hit ? 4 : 1);
    EXPECT_EQ(ctx->targets[0].state, c.hit ? TargetState::Hit : TargetState::Up);
    EXPECT_EQ(ctx->state.shotHit, c.hit);
    EXPECT_EQ(ctx->state.sparkCount > 0, c.hit);
  }
}

TEST_F(PlayerRules, FirstPictureDecidesWhateverFrameIsShown) {
  struct Case {
    uint8_t first, shown;  // pixel under the crosshair in slot 0 and in slot 5
    bool hit;
  };
  const Case cases[] = {{0, kOpaque, false}, {kOpaque, 0, true}};
  for (const Case& c : cases) {
    InitGameState(*ctx);
    TargetPicture(0, [&](int, int) { return c.first; });
    TargetPicture(5, [&](int, int) { return c.shown; });
    // The target shows frame 5 and is already Hit. Neither matters: the pixel comes from slot 0,
    // and a target that was hit before can score again.
    PutTarget(100, 50, 5, TargetState::Hit);
    ctx->state.multiplier = 3;
    Aim(110, 60);
    TestHits(*ctx);
    EXPECT_EQ(ctx->state.score, c.hit ? 30 : 0);
    EXPECT_EQ(ctx->state.multiplier, c.hit ? 4 : 1);
  }
}

TEST_F(PlayerRules, OneShotMeetsOverlappingTargetsInTableOrder) {
  // The crosshair at (120, 60); targets at y 40, so row 20 of the picture.
  // A target at x 110 puts the crosshair on a transparent column, at 100 or
  // 95 on an opaque one.
  struct Case {
    std::vector<int16_t> xs;
    int16_t score, multiplier;
    std::vector<TargetState> states;
    const char* why;
  };
  // With x 100 or 95 the crosshair is on column 20 or 25, with 110 on column 10. Two hits give 10
  // * 3 + 10 * 4 = 70. In the second case the transparent pixel sets the multiplier to 1 first, so
  // the hit is worth 10 and raises it to 2; in the third the hit earns its 30 before the drop.
  const Case cases[] = {
      {{100, 95}, 70, 5, {TargetState::Hit, TargetState::Hit}, "30 then 40"},
      {{110, 100}, 10, 2, {TargetState::Up, TargetState::Hit}, "transparent first drops the multiplier to 1"},
      {{100, 110}, 30, 1, {TargetState::Hit, TargetState::Up}, "transparent last drops it after scoring"},
  };
  TargetPicture(0, RightHalf);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    for (int16_t x : c.xs) PutTarget(x, 40);
    ctx->state.multiplier = 3;
    Aim(120, 60);
    TestHits(*ctx);
    EXPECT_EQ(ctx->state.score, c.score);
    EXPECT_EQ(ctx->state.multiplier, c.multiplier);
    for (std::size_t i = 0; i < c.states.size(); ++i) EXPECT_EQ(ctx->targets[i].state, c.states[i]) << i;
  }
}

TEST_F(PlayerRules, HitWithoutRoomForSparks) {
  // Each hit draws its spark count; each stored spark draws three values.
  struct Case {
    int16_t sparksInPlay;
    int targets, storedByFirst;
    int16_t score, multiplier;
    const char* why;
  };
  // The spark table takes no more once it holds 99. With 99 in play the hit earns its 30 points
  // but stores nothing, so the multiplier ends at 1 instead of 4. With 98 the first hit fills the
  // last place, and that one spark is enough for the second hit to score 40 and leave the
  // multiplier at 5.
  const Case cases[] = {
      {99, 1, 0, 30, 1, "scores, but no spark stored: the multiplier falls"},
      {98, 2, 1, 70, 5, "the first hit's one spark keeps the streak for both"},
  };
  TargetPicture(0, AllOpaque);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    for (int i = 0; i < c.targets; ++i) PutTarget(100, 50);
    ctx->state.sparkCount = c.sparksInPlay;
    ctx->state.multiplier = 3;
    Aim(110, 60);
    // The copy yields the same sequence without advancing the game's own generator. If both give
    // the same value at the end, the rules made exactly the draws replayed here.
    Random mirror = ctx->random;
    TestHits(*ctx);
    EXPECT_EQ(ctx->state.score, c.score);
    EXPECT_EQ(ctx->state.multiplier, c.multiplier);
    EXPECT_EQ(ctx->state.sparkCount, 99);
    for (int i = 0; i < c.targets; ++i) {
      EXPECT_EQ(ctx->targets[i].state, TargetState::Hit);
      // The draw for the spark count happens even when no spark can be stored, so it is replayed
      // for both targets; the three draws per spark follow only for the first.
      mirror.Below(8);
      if (i == 0)
        for (int d = 0; d < 3 * c.storedByFirst; ++d) mirror.Next();
    }
    EXPECT_EQ(ctx->random.Next(), mirror.Next());
  }
}

TEST_F(PlayerRules, ScoreStopsAtTheCeiling) {
  struct Case {
    int16_t score, multiplier, expected;
  };
  // The sum is held at the largest int16_t. In the last case a hit is worth 10 * 300 = 3000, and
  // 33000 becomes 32767.
  const Case cases[] = {
      {32730, 3, 32760},
      {32760, 3, 32767},  // would wrap to -32766
      {32767, 1, 32767},
      {30000, 300, 32767},
  };
  TargetPicture(0, AllOpaque);
  for (const Case& c : cases) {
    InitGameState(*ctx);
    PutTarget(100, 50);
    ctx->state.score = c.score;
    ctx->state.multiplier = c.multiplier;
    Aim(110, 60);
    TestHits(*ctx);
    EXPECT_EQ(ctx->state.score, c.expected) << c.score;
    // The streak goes on growing even when the score no longer can.
    EXPECT_EQ(ctx->state.multiplier, c.multiplier + 1);
  }
}

TEST_F(PlayerRules, HitWhileLiftingAwayHoldsTheLiftOneFrame) {
  TargetPicture(0, AllOpaque);
  TargetRecord& t = PutTarget(100, 100, 8, TargetState::Lifting);
  // A speed other than the starting 8 shows that the hit does not reset it.
  t.liftSpeed = 20;
  ctx->state.multiplier = 2;
  Aim(110, 110);
  TestHits(*ctx);
  EXPECT_EQ(ctx->state.score, 20);
  EXPECT_EQ(t.state, TargetState::Hit);
  // Frame 8 is the last hit frame, so this update only turns the state back to Lifting and leaves
  // height and speed alone.
  UpdateTargets(*ctx);
  EXPECT_EQ(t.state, TargetState::Lifting);
  EXPECT_EQ(t.frame, 8);
  EXPECT_EQ(t.y, 100);
  EXPECT_EQ(t.liftSpeed, 20);
  UpdateTargets(*ctx);
  // The lift resumes with 100 - 20 = 80, and the speed then gains 80 / 20 = 4.
  EXPECT_EQ(t.y, 80);
  EXPECT_EQ(t.liftSpeed, 24);
}

TEST_F(PlayerRules, ShotMarksSpendsAndThrowsSparks) {
  ctx->backdrop.words.fill(0);
  ctx->state.leftButton = true;
  Aim(50, 60);
  Random mirror = ctx->random;
  TryFire(*ctx);
  // A full magazine holds 11, so the first shot leaves 10, which is also the index of the slot it
  // spends.
  EXPECT_EQ(ctx->state.ammo, 10);
  EXPECT_EQ(ctx->ammoSlots[10], 1) << "shells are spent from the right";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ctx->ammoSlots[i], 0);
  EXPECT_EQ(ctx->state.recoilFrame, 1);
  EXPECT_TRUE(ctx->state.shotInProgress);
  // The mark's top left corner is the aim less 2 each way, (48, 58). Its middle pixel, p = 12,
  // thus lands on (50, 60) itself.
  for (int p = 0; p < 25; ++p)
    EXPECT_EQ(ctx->backdrop.Bytes()[4 + 320 * (58 + p / 5) + 48 + p % 5], p + 1) << "mark centred on the aim";

  // The replay must keep the order of the draws: first the count, 2 to 5, then image, dx and dy
  // for each spark in turn. Positions still equal the aim because TryFire does not move sparks.
  const int sparks = mirror.Below(4) + 2;
  ASSERT_EQ(ctx->state.sparkCount, sparks);
  for (int i = 0; i < sparks; ++i) {
    const SparkRecord& p = ctx->sparks[i];
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.image, mirror.Below(3) + 1);
    EXPECT_EQ(p.dx, mirror.Below(7) - 3);
    EXPECT_EQ(p.dy, mirror.Below(4) - 5);
  }
  EXPECT_EQ(ctx->random.Next(), mirror.Next()) << "no target, no draw in the hit test";
}

TEST_F(PlayerRules, NoShotUnlessIdleLoadedAndPressed) {
  struct Case {
    bool left;
    int16_t recoilFrame;
    bool recoilReturning, shotInProgress;
    int16_t ammo;
    const char* why;
  };
  // Each row breaks one condition for a shot. The fifth has recoilFrame back at 0 but
  // shotInProgress still set, so the flag blocks a shot by itself.
  const Case cases[] = {
      {false, 0, false, false, 11, "button up"},        {true, 1, false, true, 11, "recoil starting"},
      {true, 2, false, true, 11, "recoil at its peak"}, {true, 1, true, true, 11, "recoil returning"},
      {true, 0, false, true, 11, "shot in progress"},   {true, 0, false, false, 0, "magazine empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    GameState& s = ctx->state;
    s.leftButton = c.left;
    s.recoilFrame = c.recoilFrame;
    s.recoilReturning = c.recoilReturning;
    s.shotInProgress = c.shotInProgress;
    s.ammo = c.ammo;
    Random mirror = ctx->random;
    TryFire(*ctx);
    EXPECT_EQ(s.ammo, c.ammo);
    EXPECT_EQ(s.recoilFrame, c.recoilFrame);
    EXPECT_EQ(s.sparkCount, 0);
    EXPECT_EQ(ctx->random.Next(), mirror.Next());
  }
}

TEST_F(PlayerRules, ReloadOnlyWhenEmpty) {
  struct Case {
    int16_t right, ammo, score;
    int16_t ammoAfter, scoreAfter, multiplierAfter;
    const char* why;
  };
  // A reload costs 30 points, held at 0 when the score is smaller, and the multiplier. It needs
  // both a pressed button and an empty magazine.
  const Case cases[] = {
      {-1, 0, 100, 11, 70, 1, "30 points for a full magazine"},
      {-1, 0, 20, 11, 0, 1, "never below 0"},
      {-1, 1, 100, 1, 100, 4, "a shell left: nothing"},
      {0, 0, 100, 0, 100, 4, "button up: nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    // Filling all slots with the last shell stage makes the reset visible: a reload returns them
    // to 0, a refused one leaves the 5s.
    ctx->ammoSlots.fill(5);
    ctx->state.rightButton = c.right;
    ctx->state.ammo = c.ammo;
    ctx->state.score = c.score;
    ctx->state.multiplier = 4;
    TryReload(*ctx);
    EXPECT_EQ(ctx->state.ammo, c.ammoAfter);
    EXPECT_EQ(ctx->state.score, c.scoreAfter);
    EXPECT_EQ(ctx->state.multiplier, c.multiplierAfter);
    EXPECT_EQ(ctx->ammoSlots[0], c.ammoAfter == 11 ? 0 : 5);
    EXPECT_EQ(ctx->ammoSlots[10], c.ammoAfter == 11 ? 0 : 5);
  }
}

TEST_F(PlayerRules, SpentShellsAnimateThenStay) {
  // Slot value 0 is a shell not yet spent and stays 0. Values 1 to 4 move on by one each frame,
  // and 5 is where the animation rests.
  ctx->ammoSlots = {0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 1};
  AdvanceShells(*ctx);
  const std::array<int16_t, kAmmoSlots> expected = {0, 2, 3, 4, 5, 5, 0, 0, 0, 0, 2};
  EXPECT_EQ(ctx->ammoSlots, expected);
}

TEST_F(PlayerRules, HoldingBothButtonsEmptiesReloadsAndGoesOn) {
  // Slot 0 of targetBank stays blank, so targets that pop up under the
  // crosshair are never hit and the score moves only with the reload.
  platform.SetMouse({401, 120, true, true});
  ctx->state.score = 100;
  std::vector<int> shots, reloads;
  for (int frame = 0; frame < 40; ++frame) {
    const int16_t before = ctx->state.ammo;
    RunRules();
    ASSERT_EQ(ctx->state.mouseX, 200);
    // Ammo falls by one only through a shot and rises only through a reload, so comparing it
    // across a frame tells which of them happened.
    if (ctx->state.ammo == before - 1) shots.push_back(frame);
    if (ctx->state.ammo > before) reloads.push_back(frame);
    if (frame == 0) {
      EXPECT_EQ(ctx->ammoSlots[10], 1);
    }
    if (frame == 30) {
      EXPECT_EQ(ctx->ammoSlots[0], 1) << "the eleventh shot spends slot 0";
      EXPECT_EQ(ctx->ammoSlots[10], 5);
    }
    // The shot of frame 30 is still recoiling, so nothing fires after the reload in this frame and
    // every slot is still 0. Firing resumes at frame 33, keeping the three-frame rhythm.
    if (frame == 31) {
      EXPECT_EQ(ctx->state.score, 70);
      EXPECT_EQ(ctx->state.multiplier, 1);
      for (int16_t slot : ctx->ammoSlots) EXPECT_EQ(slot, 0);
    }
  }
  const std::vector<int> expectedShots = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39};
  EXPECT_EQ(shots, expectedShots);
  EXPECT_EQ(reloads, std::vector<int>{31});
  EXPECT_EQ(ctx->state.score, 70);
  // Shots at 33, 36 and 39 leave 11 - 3 = 8.
  EXPECT_EQ(ctx->state.ammo, 8);
}

TEST_F(PlayerRules, PanelsFleeTheCrosshairsCorner) {
  struct Case {
    int16_t x, y;
    int16_t ammoY, scoreY;  // target corners' y afterwards; 77 = unchanged
  };
  // The ammo panel reacts for x below 98, the score panel for x above 270. With y above 150 the
  // panel goes to the top, with y below 50 to the bottom. The rows at 98, 270, 150 and 50 show
  // that the limits themselves do nothing.
  const Case cases[] = {
      {97, 151, 0, 77},  {97, 49, 151, 77},  {98, 151, 77, 77},  {97, 150, 77, 77},  {97, 50, 77, 77},
      {271, 151, 77, 0}, {271, 49, 77, 151}, {270, 151, 77, 77}, {271, 150, 77, 77}, {160, 100, 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    InitGameState(*ctx);
    ctx->state.ammoPanelTargetY = 77;
    ctx->state.scorePanelTargetX = 271;
    ctx->state.scorePanelTargetY = 77;
    Aim(c.x, c.y);
    MovePanels(*ctx);
    EXPECT_EQ(ctx->state.ammoPanelTargetX, 0);
    EXPECT_EQ(ctx->state.ammoPanelTargetY, c.ammoY);
    EXPECT_EQ(ctx->state.scorePanelTargetX, 271);
    EXPECT_EQ(ctx->state.scorePanelTargetY, c.scoreY);
  }
}

TEST_F(PlayerRules, PanelsGlideAndRestShortOfTheirCorner) {
  ctx->state.scorePanelTargetX = 271;  // as the game's start sets it
  ctx->state.scorePanelTargetY = 151;
  Aim(50, 20);  // near the ammo panel's corner: it flees to the bottom
  // Each call covers a quarter of the remaining distance, truncated: 151 / 4 = 37, then 114 / 4 =
  // 28 gives 65. At 148 the remaining 3 / 4 is 0, so the panel stops three short of 151.
  const std::vector<int16_t> down = {37, 65, 86, 102, 114, 123, 130, 135, 139, 142, 144, 145, 146, 147, 148, 148};
  std::vector<int16_t> seen;
  for (std::size_t f = 0; f < down.size(); ++f) {
    MovePanels(*ctx);
    seen.push_back(ctx->state.ammoPanelY);
  }
  EXPECT_EQ(seen, down);
  EXPECT_EQ(ctx->state.ammoPanelX, 0);
  for (int f = 0; f < 10; ++f) MovePanels(*ctx);  // the score panel has farther to go
  EXPECT_EQ(ctx->state.ammoPanelY, 148);
  EXPECT_EQ(ctx->state.scorePanelX, 268);
  EXPECT_EQ(ctx->state.scorePanelY, 148);

  // Now the ammo panel flees to 0, and truncation toward zero stops it at 3, again three short.
  Aim(50, 190);
  for (int f = 0; f < 30; ++f) MovePanels(*ctx);
  EXPECT_EQ(ctx->state.ammoPanelY, 3);
}

}  // namespace
}  // namespace poprange
