// One run of the game: every table, picture and setting it keeps, passed by
// reference to plain functions. Build as many as you like (tests do).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/random.hpp"
#include "game/state.hpp"
#include "graphics/image.hpp"
#include "machine/machine.hpp"

namespace poprange {

// The picture banks, each slots of one picture size; the sheet's regions
// take their sizes from here.
using TileBank = ImageBank<9, 32, 32>;    // ground 0-2, decorations 3-5, crosshair 6-8
using TargetBank = ImageBank<9, 32, 32>;  // popping up 0-4, hit 5-8
using SparkBank = ImageBank<20, 5, 5>;    // shot mark 0, shot sparks 1-3, hit sparks 4-6 (7 is cut, never drawn)
using ShellBank = ImageBank<6, 5, 25>;    // loaded 0, then the stages of a spent shell 1-5
using DigitBank = ImageBank<10, 8, 8>;    // slot d shows the digit d
using AmmoPanel = ImageBank<1, 98, 48>;
using ScorePanel = ImageBank<1, 48, 48>;

// The rows of the backdrop that marks have changed during play: whatever
// keeps the backdrop's CRC hashes only those rows again, not all 64,000
// bytes. Each row holds the count of marks when it was last marked, so any
// number of keepers can tell what is new to them.
struct BackdropMarks {
  uint32_t count = 0;
  std::array<uint32_t, kScreenHeight> row{};
};

// The CRC-32 of the frame last put onto the display, worked out as the put
// copied it, for a hook that writes down each frame's picture (a
// recording's check, the trace): the picture is then read once a frame, not
// twice. Nothing draws between the put and the frame's end.
struct ShownCrc {
  bool wanted = false;
  uint64_t afterFrames = 0;  // the frames shown once it was put; 0: none yet
  uint32_t value = 0;
};

struct Context {
  // Over a port's devices, or (a port that plays one back) a recording.
  template <typename Port>
  explicit Context(Port& port) : machine(port) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  GameState state;
  std::array<TargetRecord, kTableSize> targets{};
  std::array<SparkRecord, kTableSize> sparks{};
  std::array<int16_t, kAmmoSlots> ammoSlots{};

  TileBank tileBank;
  TargetBank targetBank;
  SparkBank sparkBank;
  ShellBank shellBank;
  DigitBank digitBank;
  AmmoPanel ammoPanel;
  ScorePanel scorePanel;
  ScreenImage offScreen;
  ScreenImage backdrop;

  std::string themeName;

  Random random;

  // Last: its display memory is large, and the pictures the game draws every
  // frame sit best together at the front.
  Machine machine;
  // After it, so that the pictures keep their places.
  BackdropMarks backdropMarks;
  ShownCrc shownCrc;
};

}  // namespace poprange
