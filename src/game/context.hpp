// One run of the game: every table, picture and setting it keeps, passed by
// reference to plain functions. Build as many as you like (tests do).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "game/random.hpp"
#include "game/state.hpp"
#include "graphics/image.hpp"
#include "platform/platform.hpp"

namespace poprange {

struct HighScoreTable {
  std::array<std::string, 10> highNames;
  std::array<int16_t, 10> highScores{};
};

// What one frame read from the outside, for traces and replays.
struct FrameInputs {
  MouseRegisters mouse;    // as function 3 returned it
  std::optional<int> key;  // the key the Escape test took, if any
  double clockDraw = 0;    // the reading DrawFrame made
  double clockTest = 0;    // the reading the time test made
  int16_t secondsLeft = 0;
};

class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Called after every frame of play, once its key has been polled.
  virtual void OnFrame(const struct Context& ctx, uint64_t frame) = 0;
};

struct Context {
  explicit Context(Platform& p) : platform(p) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Platform& platform;

  GameState state;
  std::array<TargetRecord, kTableSize> targets{};
  std::array<SparkRecord, kTableSize> sparks{};
  std::array<int16_t, kAmmoSlots> ammoSlots{};

  // Sizes in words: slots x record size (the spark bank has room for 20).
  ImageBank<9 * RecordWords(32, 32)> tileBank;
  ImageBank<9 * RecordWords(32, 32)> targetBank;
  ImageBank<20 * RecordWords(5, 5)> sparkBank;
  ImageBank<6 * RecordWords(5, 25)> shellBank;
  ImageBank<10 * RecordWords(8, 8)> digitBank;
  ImageBank<RecordWords(98, 48)> ammoPanel;
  ImageBank<RecordWords(48, 48)> scorePanel;
  ScreenImage offScreen;
  ScreenImage backdrop;

  HighScoreTable highScoreTable;
  std::string themeName;
  std::filesystem::path dataDir;    // holds gfx/
  std::filesystem::path scoresDir;  // the high/ folder the table lives in

  Random random;

  // The platform's clock restarts at midnight; the game's never does.
  float lastClockReading = -1;
  double clockDays = 0;

  FrameInputs frameInputs;
  FrameObserver* observer = nullptr;
};

// Seconds since midnight of the day the run started, never going back.
double ReadClock(Context& ctx);

}  // namespace poprange
