/*
 * Turns the mouse reading into the player's actions: panels that dodge the crosshair, recoil,
 * reloading, firing and scoring. ReadAim stores the reading in the state and the later steps work
 * from that copy, so it must run first. TryFire starts a shot and calls TestHits itself, and
 * UpdateRecoil counts the shot out over the next frames, holding back another until it is done.
 */
#include "game/player.hpp"

#include <algorithm>

#include "game/targets.hpp"
#include "graphics/drawing.hpp"

namespace poprange {

namespace {

constexpr int kTargetSize = 32;
constexpr int kReloadCost = 30;
constexpr int kPointsPerHit = 10;

// A quarter of the way, truncated, so a panel rests short of its corner.
int16_t Glide(int16_t at, int16_t target) { return static_cast<int16_t>(at + (target - at) / 4); }

}  // namespace

void ReadAim(Context& ctx) {
  GameState& s = ctx.state;
  const MouseReading m = ctx.machine.ReadMouse();
  s.leftButton = m.left;
  s.rightButton = m.right;
  // The driver counts two units per pixel across in this mode.
  s.mouseX = static_cast<int16_t>(m.x / 2);
  s.mouseY = m.y;
}

void MovePanels(Context& ctx) {
  GameState& s = ctx.state;
  // A panel is sent to the opposite end of its side when the crosshair comes near a corner there.
  // Between rows 50 and 150 the target stays as it was, so the panel does not flutter.
  if (s.mouseX < 98 && s.mouseY > 150) {
    s.ammoPanelTargetX = 0;
    s.ammoPanelTargetY = 0;
  } else if (s.mouseX < 98 && s.mouseY < 50) {
    s.ammoPanelTargetX = 0;
    s.ammoPanelTargetY = kPanelBottomY;
  }
  if (s.mouseX > 270 && s.mouseY > 150) {
    s.scorePanelTargetX = kPanelRightX;
    s.scorePanelTargetY = 0;
  } else if (s.mouseX > 270 && s.mouseY < 50) {
    s.scorePanelTargetX = kPanelRightX;
    s.scorePanelTargetY = kPanelBottomY;
  }
  // The step becomes 0 once the gap is under 4: a panel gliding down to 151 rests at 148, one
  // gliding up to 0 rests at 3.
  s.ammoPanelX = Glide(s.ammoPanelX, s.ammoPanelTargetX);
  s.ammoPanelY = Glide(s.ammoPanelY, s.ammoPanelTargetY);
  s.scorePanelX = Glide(s.scorePanelX, s.scorePanelTargetX);
  s.scorePanelY = Glide(s.scorePanelY, s.scorePanelTargetY);
}

// A shot shows recoil 1 in its own frame, then 2, 1 and 0. TryFire runs later in the same frame,
// so a held button fires again on the frame that reaches 0, every third frame.
void UpdateRecoil(Context& ctx) {
  GameState& s = ctx.state;
  if (s.recoilFrame == 0) return;
  if (!s.recoilReturning) {
    ++s.recoilFrame;
    if (s.recoilFrame == 3) {
      s.recoilFrame = 1;
      s.recoilReturning = true;
    }
  } else {
    --s.recoilFrame;
    if (s.recoilFrame == 0) {
      s.recoilReturning = false;
      s.shotInProgress = false;
    }
  }
}

void TryReload(Context& ctx) {
  GameState& s = ctx.state;
  // Only an empty gun reloads. The reload costs 30 points but never takes the score below 0, so 20
  // becomes 0.
  if (!s.rightButton || s.ammo != 0) return;
  s.ammo = s.ammoCapacity;
  for (int i = 0; i < s.ammoCapacity; ++i) ctx.ammoSlots[i] = 0;
  s.multiplier = 1;
  s.score = static_cast<int16_t>(std::max(s.score - kReloadCost, 0));
}

void AdvanceShells(Context& ctx) {
  for (int i = 0; i < ctx.state.ammoCapacity; ++i) {
    int16_t& slot = ctx.ammoSlots[i];
    // Slot 0 is a loaded shell and stays; a spent one stops at stage 5 until the reload. As this
    // runs before TryFire, a new spent shell is drawn at stage 1 first.
    if (slot != 0 && slot < 5) ++slot;
  }
}

void TryFire(Context& ctx) {
  GameState& s = ctx.state;
  if (!s.leftButton || s.recoilFrame != 0 || s.recoilReturning || s.shotInProgress || s.ammo <= 0) return;
  --s.ammo;
  // Indexed after the decrement, so shells are spent from the highest slot down: with 6 left, slot
  // 5 goes.
  ctx.ammoSlots[s.ammo] = 1;
  s.recoilFrame = 1;
  s.shotInProgress = true;
  LeaveMark(ctx, 0, static_cast<int16_t>(s.mouseX - 2), static_cast<int16_t>(s.mouseY - 2));
  const int k = ctx.random.Below(4) + 1;
  // k is 1 to 4, so 2 to 5 sparks are asked for; AddSpark turns away those the table has no room
  // for.
  for (int a = 0; a < k + 1; ++a) AddSpark(ctx, s.mouseX, s.mouseY, SparkKind::Shot);
  TestHits(ctx);
}

void TestHits(Context& ctx) {
  GameState& s = ctx.state;
  // Every target is tested against the pixels of the first target picture,
  // whatever it shows and whatever its state.
  const uint8_t* picture = ctx.targetBank.Bytes() + 4;
  s.shotHit = false;
  for (int i = 0; i < s.targetCount; ++i) {
    TargetRecord& t = ctx.targets[i];
    const int col = s.mouseX - t.x, row = s.mouseY - t.y;
    // Column 0 and row 0 count as outside, so only offsets 1 to 31 can hit.
    if (col <= 0 || col >= kTargetSize || row <= 0 || row >= kTargetSize) continue;
    // A 0 pixel is a miss within the square and costs the multiplier, even when the same shot has
    // already hit another target.
    if (picture[kTargetSize * row + col] == 0) {
      s.multiplier = 1;
      continue;
    }
    t.state = TargetState::Hit;
    // The score is 16 bits: it stops at the top instead of wrapping negative.
    s.score = static_cast<int16_t>(std::min(s.score + kPointsPerHit * s.multiplier, int{kScoreCeiling}));
    // Raised inside the loop, so overlapping targets pay more in turn: from multiplier 3, two hits
    // give 30 and then 40.
    ++s.multiplier;
    const int k = ctx.random.Below(8) + 1;
    for (int a = 0; a < k + 1; ++a)
      if (AddSpark(ctx, s.mouseX, s.mouseY, SparkKind::Hit)) s.shotHit = true;
  }
  if (!s.shotHit) s.multiplier = 1;
}

}  // namespace poprange
