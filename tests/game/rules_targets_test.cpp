// The lives of targets and sparks: spawning, flight, landing marks, removal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/context.hpp"
#include "game/state_init.hpp"
#include "game/targets.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// Fixture that gives each test a fresh game state on the headless platform. Tests put records
// straight into the tables with PutSpark and PutTarget, run one rule function at a time, then read
// back the records, the live counts and the backdrop.
class TargetsAndSparks : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<Context>(platform);
    InitGameState(*ctx);
    // The fixed seed makes the runs repeat, which the spawn test needs: its bound on full frames
    // depends on the numbers drawn.
    ctx->random.Seed(1234);
    // Every spark slot a 5 x 5 picture whose bytes name the slot and pixel.
    for (int slot = 0; slot < 8; ++slot) {
      // A slot is 15 words: two header words (width in bits, then rows) and 25 pixel bytes, 29
      // bytes in all, rounded up to 30. Slot 4 thus starts at word 60, its pixels at byte 124.
      const int n = 15 * slot;
      ctx->sparkBank.words[n] = 5 * 8;
      ctx->sparkBank.words[n + 1] = 5;
      for (int p = 0; p < 25; ++p) ctx->sparkBank.Bytes()[2 * n + 4 + p] = SparkPixel(slot, p);
    }
  }

  // Slot 4 holds 121 to 145 and slot 7 ends at 235, so values fit a byte and no two slots share
  // one. None is 0, which lets MarkedPixels count every pixel of a mark.
  static uint8_t SparkPixel(int slot, int p) { return static_cast<uint8_t>(30 * slot + p + 1); }

  // Appends without AddSpark, so no random number is drawn and the limit is not checked. The
  // reference names the slot, not the spark: after an update another record may have moved there.
  SparkRecord& PutSpark(int16_t x, int16_t y, int16_t dx, int16_t dy, int16_t image) {
    SparkRecord& p = ctx->sparks[ctx->state.sparkCount++];
    p = SparkRecord{x, y, dx, dy, image, SparkLife::Alive};
    return p;
  }

  // Also skips the limit and the random draws. The last field is frameStep, set to 1 as a spawned
  // target has it.
  TargetRecord& PutTarget(int16_t x, int16_t y, int16_t frame, TargetState state, int16_t liftSpeed = 8) {
    TargetRecord& t = ctx->targets[ctx->state.targetCount++];
    t = TargetRecord{x, y, frame, state, liftSpeed, 1};
    return t;
  }

  // The pixels follow a 4-byte header, 320 to a row. Coordinates are not checked, so callers must
  // stay on the screen.
  uint8_t Backdrop(int x, int y) const { return ctx->backdrop.Bytes()[4 + 320 * y + x]; }

  // Counts nonzero bytes over the 320 x 200 pixels, so it gives the size of a mark only if the
  // backdrop was all zero before.
  int MarkedPixels() const {
    int marked = 0;
    for (int i = 0; i < 64000; ++i) marked += ctx->backdrop.Bytes()[4 + i] != 0;
    return marked;
  }

  // Declared before ctx so that it is destroyed after the Context built on it.
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx;
};

TEST_F(TargetsAndSparks, StartValues) {
  // Leave junk behind to show the start clears everything, not only the settings.
  ctx->state.score = 500;
  ctx->state.scorePanelX = 200;
  // This slot and the next two lie beyond the live counts, so resetting the counts alone would
  // leave the junk in place.
  ctx->targets[40].state = TargetState::Up;
  ctx->sparks[7].dy = 3;
  ctx->ammoSlots[4] = 5;
  InitGameState(*ctx);
  const GameState& s = ctx->state;
  EXPECT_EQ(s.maxTargets, 30);
  EXPECT_EQ(s.spawnOdds, 5);
  EXPECT_EQ(s.maxSparks, 100);
  EXPECT_EQ(s.ammoCapacity, 11);
  EXPECT_EQ(s.ammo, 11);
  EXPECT_EQ(s.multiplier, 1);
  EXPECT_EQ(s.frameToggle, 1);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.targetCount, 0);
  EXPECT_EQ(s.sparkCount, 0);
  EXPECT_EQ(s.ammoPanelX, 0);
  EXPECT_EQ(s.ammoPanelY, 0);
  EXPECT_EQ(s.scorePanelX, 0);
  EXPECT_EQ(s.scorePanelY, 0);
  EXPECT_EQ(s.scorePanelTargetX, 0);  // set when the game starts, not here
  EXPECT_EQ(ctx->targets[40].state, TargetState::Free);
  EXPECT_EQ(ctx->sparks[7].dy, 0);
  for (int16_t slot : ctx->ammoSlots) EXPECT_EQ(slot, 0);
}

TEST_F(TargetsAndSparks, AddSparkDrawsImageThenDxThenDy) {
  struct Case {
    SparkKind kind;
    int images, imageBase, dxs, dxBase, dys, dyBase;
  };
  const Case cases[] = {
      {SparkKind::Shot, 3, 1, 7, -3, 4, -5},
      {SparkKind::Hit, 3, 4, 15, -7, 7, -8},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      // A copy of the generator taken before the call foretells its draws. The checks below must
      // draw from it in the order AddSpark does: image, dx, dy.
      Random mirror = ctx->random;
      ASSERT_TRUE(AddSpark(*ctx, 17, -4, c.kind));
      const SparkRecord& p = ctx->sparks[ctx->state.sparkCount - 1];
      EXPECT_EQ(p.x, 17);
      EXPECT_EQ(p.y, -4);
      EXPECT_EQ(p.image, mirror.Below(c.images) + c.imageBase);
      EXPECT_EQ(p.dx, mirror.Below(c.dxs) + c.dxBase);
      EXPECT_EQ(p.dy, mirror.Below(c.dys) + c.dyBase);
      EXPECT_EQ(p.life, SparkLife::Alive);
      // Equal next numbers show that both generators have advanced equally far. This takes one
      // more number from each, so they stay level.
      EXPECT_EQ(ctx->random.Next(), mirror.Next()) << "three draws per spark";
    }
  }
  EXPECT_EQ(ctx->state.sparkCount, 40);
}

TEST_F(TargetsAndSparks, FullSparkTableStoresNothingAndDrawsNothing) {
  for (int i = 0; i < 98; ++i) ASSERT_TRUE(AddSpark(*ctx, 0, 0, SparkKind::Shot));
  ASSERT_TRUE(AddSpark(*ctx, 0, 0, SparkKind::Hit));  // the 99th still fits
  // Slot 99 is the first one past the live sparks. A refused spark written there anyway would
  // change its x to 5.
  const SparkRecord spare = ctx->sparks[99];
  for (SparkKind kind : {SparkKind::Shot, SparkKind::Hit}) {
    Random mirror = ctx->random;
    EXPECT_FALSE(AddSpark(*ctx, 5, 5, kind));
    // A refused spark must not use up a number, or every later random choice in the game would
    // shift.
    EXPECT_EQ(ctx->random.Next(), mirror.Next());
  }
  EXPECT_EQ(ctx->state.sparkCount, 99);
  EXPECT_EQ(ctx->sparks[99].x, spare.x);
}

TEST_F(TargetsAndSparks, SpawnDrawsItsChanceEveryFrameEvenWhenFull) {
  // Two below the 29 at which spawning stops, so the table fills early and most of the 200 frames
  // test the full case.
  ctx->state.targetCount = 27;
  int spawned = 0, framesFull = 0;
  for (int frame = 0; frame < 200; ++frame) {
    Random mirror = ctx->random;
    const int16_t before = ctx->state.targetCount;
    TrySpawnTarget(*ctx);
    // The draw stands left of && so that the mirror takes it even when the table is full, just as
    // TrySpawnTarget does. With the operands swapped the generators would drift apart.
    if (mirror.Below(5) == 0 && before < 29) {
      ++spawned;
      ASSERT_EQ(ctx->state.targetCount, before + 1);
      const TargetRecord& t = ctx->targets[before];
      EXPECT_EQ(t.x, mirror.Below(295));
      EXPECT_EQ(t.y, mirror.Below(175));
      EXPECT_EQ(t.frame, 0);
      EXPECT_EQ(t.state, TargetState::Up);
      EXPECT_EQ(t.liftSpeed, 8);
      EXPECT_EQ(t.frameStep, 1);
    } else {
      framesFull += before == 29;
      ASSERT_EQ(ctx->state.targetCount, before);
    }
    ASSERT_EQ(ctx->random.Next(), mirror.Next()) << "frame " << frame;
  }
  EXPECT_EQ(spawned, 2);
  EXPECT_GT(framesFull, 100);
  EXPECT_EQ(ctx->targets[29].state, TargetState::Free);
}

TEST_F(TargetsAndSparks, SparkMarksWhereItLands) {
  // A spark moves by dx and dy, then dy grows by 1; the move made with dy 4 is its last. From dy
  // -5 that is 10 moves, and the rises of 15 and falls of 10 leave it 5 above the start.
  struct Case {
    int16_t image, dx, dy;
    int moves, markDx, markDy;  // moves until it dies; mark offset from the start
    bool marks;
    const char* why;
  };
  const Case cases[] = {
      {4, 3, -8, 13, 39, -26, true, "steepest hit spark climbs 36 and marks 26 above"},
      {6, -7, -2, 7, -49, 7, true, "flattest hit spark marks 7 below"},
      {5, 0, -5, 10, 0, -5, true, "straight up and down"},
      {2, 3, -5, 10, 30, -5, false, "shot sparks leave no mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InitGameState(*ctx);
    ctx->backdrop.words.fill(0);
    const int16_t x0 = 150, y0 = 100;
    PutSpark(x0, y0, c.dx, c.dy, c.image);
    int highest = y0;
    // Stops one move short of landing, so that the checks before and after the last update show
    // that the mark comes with that update alone.
    for (int move = 1; move < c.moves; ++move) {
      UpdateSparks(*ctx);
      ASSERT_EQ(ctx->state.sparkCount, 1) << "move " << move;
      highest = std::min<int>(highest, ctx->sparks[0].y);
    }
    EXPECT_EQ(MarkedPixels(), 0);
    UpdateSparks(*ctx);
    EXPECT_EQ(ctx->state.sparkCount, 0);
    // The climb is 8 + 7 + ... + 1 = 36, reached after eight moves.
    if (c.dy == -8) {
      EXPECT_EQ(highest, y0 - 36);
    }
    if (!c.marks) {
      EXPECT_EQ(MarkedPixels(), 0);
      continue;
    }
    // Together with the pixel checks below, a total of exactly 25 shows that nothing was painted
    // elsewhere.
    EXPECT_EQ(MarkedPixels(), 25);
    for (int p = 0; p < 25; ++p)
      EXPECT_EQ(Backdrop(x0 + c.markDx + p % 5, y0 + c.markDy + p / 5), SparkPixel(c.image, p)) << p;
  }
}

TEST_F(TargetsAndSparks, DyingSparkLeavesTheMovedOneStillForAFrame) {
  // Spark 3 is a hit spark about to land.
  for (int16_t i = 0; i < 6; ++i) PutSpark(static_cast<int16_t>(10 * i), 50, 1, i == 3 ? 4 : -5, i == 3 ? 4 : 1);
  // Spark 3 dies and the records behind it move down one slot. The loop goes on to slot 4, so the
  // spark now in slot 3 is passed over, while the one from slot 5 is met in slot 4 and moves to
  // 51.
  UpdateSparks(*ctx);
  ASSERT_EQ(ctx->state.sparkCount, 5);
  EXPECT_EQ(MarkedPixels(), 25) << "one mark, even though the loop passes the dead record again";
  struct Expect {
    int16_t x;
    const char* why;
  };
  const Expect expect[] = {{1, "moved"},
                           {11, "moved"},
                           {21, "moved"},
                           {40, "moved into 3: waits a frame"},
                           {51, "moved into 4, then visited"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ctx->sparks[i].x, expect[i].x) << expect[i].why;
    EXPECT_EQ(ctx->sparks[i].life, SparkLife::Alive);
  }
  // The dead record is swapped to the end, just past the live count, and not erased.
  EXPECT_EQ(ctx->sparks[5].life, SparkLife::Dead);
  UpdateSparks(*ctx);
  EXPECT_EQ(ctx->sparks[3].x, 41);
}

TEST_F(TargetsAndSparks, CompactTargetsKeepsOrder) {
  PutTarget(1, 0, 0, TargetState::Up);
  PutTarget(2, 0, 0, TargetState::Free);
  PutTarget(3, 0, 0, TargetState::Hit);
  PutTarget(4, 0, 0, TargetState::Lifting);
  CompactTargets(*ctx);
  ASSERT_EQ(ctx->state.targetCount, 3);
  EXPECT_EQ(ctx->targets[0].x, 1);
  EXPECT_EQ(ctx->targets[1].x, 3);
  EXPECT_EQ(ctx->targets[2].x, 4);
  // The removed record sits right behind the live ones, where the next PutTarget would overwrite
  // it.
  EXPECT_EQ(ctx->targets[3].x, 2);
}

// The pass of adjacent swaps, record for record, wherever the free ones are:
// one at either end or inside a full table, none, and two (which play never
// leaves, and which the one pass does not pack).
TEST_F(TargetsAndSparks, CompactTargetsIsOnePassOfAdjacentSwaps) {
  // A free record swaps with its right neighbour only if that one is in use. In FFUU the first
  // stays put while the second passes both others, giving F0 U2 U3 F1. The count drops by the
  // number of free records, here to 2, wherever they end up.
  const struct Case {
    std::string table;  // one letter a record: F free, U up
    std::string after;  // the records' letters and places (x) after the pass
    int16_t count;
  } cases[] = {
      {"FUUU", "U1 U2 U3 F0", 3},
      {"UUUF", "U0 U1 U2 F3", 3},
      {"UUUU", "U0 U1 U2 U3", 4},
      {"F", "F0", 0},
      {"FFUU", "F0 U2 U3 F1", 2},
      {"UFUFU", "U0 U2 F1 U4 F3", 3},
      {std::string(kTableSize - 1, 'U') + "F", "", static_cast<int16_t>(kTableSize - 1)},
      {"F" + std::string(kTableSize - 1, 'U'), "", static_cast<int16_t>(kTableSize - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.substr(0, 8));
    // Resetting the count makes PutTarget fill from slot 0 again; x then records each one's
    // starting place.
    ctx->state.targetCount = 0;
    for (std::size_t i = 0; i < c.table.size(); ++i)
      PutTarget(static_cast<int16_t>(i), 0, 0, c.table[i] == 'F' ? TargetState::Free : TargetState::Up);
    CompactTargets(*ctx);
    EXPECT_EQ(ctx->state.targetCount, c.count);
    // The full tables are too long to spell out, so an empty text selects the computed check.
    if (!c.after.empty()) {
      std::string after;
      for (std::size_t i = 0; i < c.table.size(); ++i)
        after += (i > 0 ? " " : "") + std::string(ctx->targets[i].state == TargetState::Free ? "F" : "U") +
                 std::to_string(ctx->targets[i].x);
      EXPECT_EQ(after, c.after);
    } else {
      // A full table: the free one last, the others in their order.
      const std::size_t free = c.table.find('F');
      // Records behind the free one move down by one: with it in slot 0, slot 0 ends up holding x
      // 1.
      for (std::size_t i = 0; i + 1 < c.table.size(); ++i)
        ASSERT_EQ(ctx->targets[i].x, static_cast<int16_t>(i < free ? i : i + 1)) << i;
      EXPECT_EQ(ctx->targets[c.table.size() - 1].x, static_cast<int16_t>(free));
    }
  }
}

TEST_F(TargetsAndSparks, UnhitTargetPopsUpAndSinks) {
  struct Case {
    // The toggle flips each update and the frame steps on every second one. From 1 the first
    // update holds frame 0; from -1 it steps at once, so that list is one entry shorter.
    int16_t toggleBefore;
    // Frame 4 shows for four updates and not two, because turning round takes up a step of its
    // own. The step below frame 0 removes the target.
    std::vector<int16_t> frames;  // the frame drawn after each update
  };
  const Case cases[] = {
      {1, {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}},
      {-1, {1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggleBefore);
    InitGameState(*ctx);
    ctx->state.frameToggle = c.toggleBefore;
    PutTarget(40, 40, 0, TargetState::Up);
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      UpdateTargets(*ctx);
      ASSERT_EQ(ctx->state.targetCount, 1) << "update " << f;
      EXPECT_EQ(ctx->targets[0].frame, c.frames[f]) << "update " << f;
    }
    UpdateTargets(*ctx);
    EXPECT_EQ(ctx->state.targetCount, 0);
  }
}

TEST_F(TargetsAndSparks, HitTargetPlaysHitFramesThenLiftsAway) {
  PutTarget(100, 174, 3, TargetState::Hit);
  // Hit frames advance on every update, without waiting for the toggle.
  for (int16_t frame = 4; frame <= 8; ++frame) {
    UpdateTargets(*ctx);
    EXPECT_EQ(ctx->targets[0].frame, frame);
    EXPECT_EQ(ctx->targets[0].state, TargetState::Hit);
  }
  UpdateTargets(*ctx);  // would show 9: back to 8, and lifting from here
  EXPECT_EQ(ctx->targets[0].frame, 8);
  EXPECT_EQ(ctx->targets[0].state, TargetState::Lifting);
  EXPECT_EQ(ctx->targets[0].y, 174);

  // Each update moves y up by the speed, then adds the new y / 20 to the speed: 174 - 8 = 166, and
  // 8 + 166 / 20 = 16. The next gives 150 and 16 + 7 = 23.
  const int16_t ys[] = {166, 150, 127, 98, 65, 29, -8};
  const int16_t speeds[] = {16, 23, 29, 33, 36, 37, 37};
  for (int f = 0; f < 7; ++f) {
    UpdateTargets(*ctx);
    ASSERT_EQ(ctx->state.targetCount, 1);
    EXPECT_EQ(ctx->targets[0].y, ys[f]);
    EXPECT_EQ(ctx->targets[0].liftSpeed, speeds[f]);
  }
  UpdateTargets(*ctx);
  EXPECT_EQ(ctx->state.targetCount, 0);
  // The record is still readable in its slot after removal: -8 - 37 = -45, past the limit of -30.
  EXPECT_EQ(ctx->targets[0].y, -45);
}

TEST_F(TargetsAndSparks, LiftNearTheTopKeepsItsSpeedThenSlows) {
  // y \ 20 truncates toward zero: 0 from -19 to 19, then negative.
  PutTarget(0, 20, 8, TargetState::Lifting);
  const int16_t ys[] = {12, 4, -4, -12, -20};
  // At -20 the quotient is -1 for the first time, so the speed drops to 7.
  const int16_t speeds[] = {8, 8, 8, 8, 7};
  for (int f = 0; f < 5; ++f) {
    UpdateTargets(*ctx);
    EXPECT_EQ(ctx->targets[0].y, ys[f]);
    EXPECT_EQ(ctx->targets[0].liftSpeed, speeds[f]);
  }
  UpdateTargets(*ctx);  // -27 is not yet past -30
  EXPECT_EQ(ctx->state.targetCount, 1);
  // The speed is 6 by now, so y goes from -27 to -33 and the target is removed.
  UpdateTargets(*ctx);
  EXPECT_EQ(ctx->state.targetCount, 0);
}

TEST_F(TargetsAndSparks, RemovedTargetLeavesTheMovedOneStillForAFrame) {
  PutTarget(0, -25, 8, TargetState::Lifting, 10);   // leaves in this update
  PutTarget(50, 100, 8, TargetState::Lifting, 10);  // moved into 0: waits a frame
  // The first target reaches -35 and goes. The second drops into slot 0, which this pass has
  // already handled, so its y stays 100 until the next update.
  UpdateTargets(*ctx);
  ASSERT_EQ(ctx->state.targetCount, 1);
  EXPECT_EQ(ctx->targets[0].x, 50);
  EXPECT_EQ(ctx->targets[0].y, 100);
  UpdateTargets(*ctx);
  EXPECT_EQ(ctx->targets[0].y, 90);
}

}  // namespace
}  // namespace poprange
