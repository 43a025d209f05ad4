#include "game/targets.hpp"

#include <algorithm>
#include <utility>

#include "graphics/drawing.hpp"

namespace poprange {

namespace {

constexpr int16_t kSparkDies = 5;      // a spark dies in the frame its dy reaches this
constexpr int16_t kLastShotImage = 3;  // images above this are hit sparks, which leave marks
constexpr int16_t kLiftGone = -30;     // a lifting target above this line is gone

// One pass of adjacent swaps carries the dead record to the end of the live
// range without reordering the others; then the count drops by the dead.
template <typename Record, typename IsDead>
void Compact(std::array<Record, kTableSize>& table, int16_t& count, IsDead isDead) {
  const int c = count;
  int first = 0;
  while (first < c && !isDead(table[first])) ++first;
  int dead = first < c ? 1 : 0;
  for (int j = first + 1; j < c; ++j) dead += isDead(table[j]) ? 1 : 0;
  if (dead == 1) {
    // As always in play, one dead record: the pass moves every record after
    // it down one place and leaves it last, which one move of them all does.
    const Record gone = table[first];
    std::copy(table.begin() + first + 1, table.begin() + c, table.begin() + first);
    table[c - 1] = gone;
  } else {
    for (int j = first + 1; j < c; ++j)
      if (!isDead(table[j]) && isDead(table[j - 1])) std::swap(table[j], table[j - 1]);
  }
  count = static_cast<int16_t>(c - dead);
}

}  // namespace

bool AddSpark(Context& ctx, int16_t x, int16_t y, SparkKind kind) {
  GameState& s = ctx.state;
  if (s.sparkCount >= s.maxSparks - 1) return false;
  SparkRecord& p = ctx.sparks[s.sparkCount];
  p.x = x;
  p.y = y;
  if (kind == SparkKind::Shot) {
    p.image = static_cast<int16_t>(ctx.random.Below(3) + 1);
    p.dx = static_cast<int16_t>(ctx.random.Below(7) - 3);
    p.dy = static_cast<int16_t>(ctx.random.Below(4) - 5);
  } else {
    p.image = static_cast<int16_t>(ctx.random.Below(3) + 4);
    p.dx = static_cast<int16_t>(ctx.random.Below(15) - 7);
    p.dy = static_cast<int16_t>(ctx.random.Below(7) - 8);
  }
  p.life = SparkLife::Alive;
  ++s.sparkCount;
  return true;
}

void TrySpawnTarget(Context& ctx) {
  GameState& s = ctx.state;
  // Drawn every frame, full table or not, so the sequence stays the same.
  const int16_t r = ctx.random.Below(s.spawnOdds);
  if (s.targetCount >= s.maxTargets - 1 || r != 0) return;
  TargetRecord& t = ctx.targets[s.targetCount];
  t.x = ctx.random.Below(295);
  t.y = ctx.random.Below(175);
  t.frame = 0;
  t.state = TargetState::Up;
  t.liftSpeed = 8;
  t.frameStep = 1;
  ++s.targetCount;
}

void LeaveMark(Context& ctx, int slot, int16_t x, int16_t y) {
  DrawImage(ctx.sparkBank, slot, ctx.backdrop, x, y, 0);
  BackdropMarks& marks = ctx.backdropMarks;
  ++marks.count;
  const int top = std::max<int>(y, 0), bottom = std::min<int>(y + SparkBank::kHeight, kScreenHeight);
  for (int r = top; r < bottom; ++r) marks.row[static_cast<std::size_t>(r)] = marks.count;
}

void UpdateSparks(Context& ctx) {
  // The end stays fixed: after a compaction the record moved into position i
  // waits until the next frame, and the dead ones past the count do nothing.
  const int n = ctx.state.sparkCount;
  for (int i = 0; i < n; ++i) {
    SparkRecord& p = ctx.sparks[i];
    p.x = static_cast<int16_t>(p.x + p.dx);
    p.y = static_cast<int16_t>(p.y + p.dy);
    p.dy = static_cast<int16_t>(p.dy + 1);
    if (p.dy != kSparkDies) continue;
    if (p.image > kLastShotImage) LeaveMark(ctx, p.image, p.x, p.y);
    p.life = SparkLife::Dead;
    CompactSparks(ctx);
  }
}

void UpdateTargets(Context& ctx) {
  GameState& s = ctx.state;
  s.frameToggle = static_cast<int16_t>(-s.frameToggle);
  const int n = s.targetCount;
  for (int i = 0; i < n; ++i) {
    TargetRecord& t = ctx.targets[i];
    if (t.state == TargetState::Up) {
      if (s.frameToggle == 1) t.frame = static_cast<int16_t>(t.frame + t.frameStep);
      if (t.frame == 5) {
        t.frame = 4;
        t.frameStep = -1;
      }
      if (t.frame == -1) {
        t.state = TargetState::Free;
        CompactTargets(ctx);
      }
    } else if (t.state == TargetState::Hit) {
      t.frame = static_cast<int16_t>(t.frame + 1);
      if (t.frame == 9) {
        t.frame = 8;
        t.state = TargetState::Lifting;
      }
    } else if (t.state == TargetState::Lifting) {
      t.y = static_cast<int16_t>(t.y - t.liftSpeed);
      t.liftSpeed = static_cast<int16_t>(t.liftSpeed + t.y / 20);
      if (t.y < kLiftGone) {
        t.state = TargetState::Free;
        CompactTargets(ctx);
      }
    }
  }
}

void CompactSparks(Context& ctx) {
  Compact(ctx.sparks, ctx.state.sparkCount, [](const SparkRecord& p) { return p.life == SparkLife::Dead; });
}

void CompactTargets(Context& ctx) {
  Compact(ctx.targets, ctx.state.targetCount, [](const TargetRecord& t) { return t.state == TargetState::Free; });
}

}  // namespace poprange
