// The devices' events turned into what the PC had: the mouse driver's
// buttons and position (a press kept until the next reading, a pad's stick
// and buttons as the mouse's), the keyboard buffer, and a click as a key at
// a wait. One place for every port, so that each port only says what came.
#pragma once

#include <cstdint>

#include "platform/device_words.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_reading.hpp"
#include "platform/pad_input.hpp"
#include "platform/platform.hpp"
#include "platform/press_latch.hpp"

namespace poprange {

class Devices {
 public:
  // A press of a button or a finger ends a wait for a key only when it came
  // this long after the wait began: a player still firing as the time ran
  // out would end the time's-up wait and the table with shots.
  static constexpr uint64_t kWaitGraceTicks = 500000;
  // Across and down in the driver's units; beyond it a touch is a drag.
  static constexpr int kTapReach = 8;
  // One event, at tick now; keys go into keys.
  void Take(const PortEvent& event, uint64_t now, Keyboard& keys);
  // The driver's reading at now: the pointer as the devices left it, a
  // pad's sticks having moved it for the time since the last.
  MouseReading Read(uint64_t now, Keyboard& keys);
  // A wait for a key begins at now, or is over.
  void WaitBegins(uint64_t now) {
    waiting_ = true;
    waitBegan_ = now;
  }
  void WaitEnds() { waiting_ = false; }
  // The wait is for typed text (a pad turns its letter wheel then).
  void Typing(bool typing) { typing_ = typing; }
  void SetPadSensitivity(double sensitivity) { pad_.SetSensitivity(sensitivity); }
  // Start-up is over: presses so far no longer count.
  void Forget() { latch_.Forget(); }

  // What the player used last, for the notices' words.
  Device Used() const { return used_.Used(); }
  bool Hidden() const { return hidden_; }
  bool Quit() const { return quit_; }

 private:
  // Touch: a finger that lands on an empty glass aims there and holds the
  // left button; a second finger withdraws that press (two fingers seldom
  // land in the same event) and presses the right one, so a two-finger tap
  // reloads and fires nothing. Lifting every finger releases both.
  void Fingers(int fingers, int16_t x, int16_t y);
  // As a touchpad instead, the finger never covers what it aims at: a drag
  // moves the crosshair by the drag's length from wherever it is, a tap
  // (lifted before it went further than kTapReach) fires where the crosshair
  // is, not where the finger was; two fingers still reload.
  void Touchpad(int fingers, int16_t x, int16_t y);
  // A press of the left button (or its like) at now.
  void PressLeft(uint64_t now, Keyboard& keys);

  PressLatch latch_;
  LastDevice used_;
  int fingers_ = 0;
  int16_t fromX_ = 0, fromY_ = 0, aimFromX_ = 0, aimFromY_ = 0;  // where a drag began, and the aim then
  bool dragged_ = false;
  PadInput pad_;
  bool waiting_ = false, typing_ = false, hidden_ = false, quit_ = false;
  uint64_t waitBegan_ = 0, lastRead_ = 0;
  int16_t x_ = kMouseMaxX / 2 + 1, y_ = kMouseMaxY / 2 + 1;  // where a driver's reset puts the pointer
};

}  // namespace poprange
