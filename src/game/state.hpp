// What the game remembers from one frame to the next.
#pragma once

#include <array>
#include <cstdint>

namespace poprange {

// The numbers are the game's own, as traces show them.
enum class TargetState : int16_t {
  Up = 100,      // popping up or sinking back
  Hit = -2,      // playing its hit pictures
  Lifting = -1,  // flying off the top
  Free = 0,      // gone; compacted away
};

struct TargetRecord {
  int16_t x = 0;      // left edge, 0..294, fixed at spawn
  int16_t y = 0;      // top edge, 0..174; falls below 0 while lifting away
  int16_t frame = 0;  // targetBank slot shown, 0..8
  TargetState state = TargetState::Free;
  int16_t liftSpeed = 0;  // upward speed while lifting away
  int16_t frameStep = 0;  // +1 popping up, -1 sinking back
};

// Dead until compacted away. 16 bits like the rest, so a record is moved
// whole in one go when the table is compacted.
enum class SparkLife : int16_t { Alive = 0, Dead = -1 };

struct SparkRecord {
  int16_t x = 0, y = 0;    // top-left of the 5 x 5 picture
  int16_t dx = 0, dy = 0;  // dy grows by 1 a frame; the spark dies at 5
  int16_t image = 0;       // sparkBank slot: 1..3 shot sparks, 4..6 hit sparks
  SparkLife life = SparkLife::Alive;
};

enum class SparkKind { Shot, Hit };

inline constexpr std::size_t kTableSize = 100;
inline constexpr std::size_t kAmmoSlots = 11;
inline constexpr int16_t kScoreCeiling = 32767;
// A game lasts this many whole seconds of the clock.
inline constexpr int kGameSeconds = 90;
// Where a panel rests at the screen's right and bottom edges (its top-left
// corner), a pixel short of them.
inline constexpr int16_t kPanelRightX = 271;
inline constexpr int16_t kPanelBottomY = 151;

struct GameState {
  int16_t maxTargets = 0;
  int16_t spawnOdds = 0;
  int16_t maxSparks = 0;
  int16_t ammoCapacity = 0;
  int16_t targetCount = 0;
  int16_t sparkCount = 0;
  int16_t ammo = 0;
  int16_t score = 0;
  int16_t multiplier = 0;
  bool leftButton = false;  // down at the last read
  bool rightButton = false;
  int16_t mouseX = 0, mouseY = 0;
  int16_t ammoPanelX = 0, ammoPanelY = 0;
  int16_t ammoPanelTargetX = 0, ammoPanelTargetY = 0;
  int16_t scorePanelX = 0, scorePanelY = 0;
  int16_t scorePanelTargetX = 0, scorePanelTargetY = 0;
  int16_t recoilFrame = 0;
  bool recoilReturning = false;
  bool shotInProgress = false;
  int16_t frameToggle = 0;  // 1 and -1 in turn: targets animate every other frame
  bool shotHit = false;
  double startTime = 0;     // whole seconds, on the game's unwrapped clock
  int16_t secondsLeft = 0;  // as the last frame drew it
  int16_t textColour = 0;
};

}  // namespace poprange
