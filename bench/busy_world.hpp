// One game set up in the busiest state the rules allow, shared by every
// benchmark: 29 targets, 99 sparks, five-digit numbers, a loaded magazine.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "game/context.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange::bench {

struct BusyWorld {
  HeadlessPlatform platform;
  Context ctx{platform};

  // Puts back the tables and the state the benchmarks change, so every
  // iteration starts from the same busiest frame.
  void Restore();

  // The bytes the busiest frame must move at the least: the background copy,
  // the put onto the display, and every pixel of every picture drawn.
  std::size_t FrameBytes() const;

  GameState savedState;
  std::array<TargetRecord, kTableSize> savedTargets{};
  std::array<SparkRecord, kTableSize> savedSparks{};
  std::array<int16_t, kAmmoSlots> savedAmmo{};
};

// Built on first use from the shipped sheet; nullptr (and why) if it cannot be.
BusyWorld* World(std::string& problem);

// The crosshair point where all 29 overlapping targets are hit (a pixel of
// the hit-test picture that is not transparent), in screen pixels.
struct Point {
  int16_t x, y;
};
Point HitPoint(const BusyWorld& world);

}  // namespace poprange::bench
