// A game controller as the mouse and the keys the game knows: the sticks
// move the crosshair, the right trigger or A is the left button, the left
// trigger or X the right one, the d-pad nudges by one pixel of the game or,
// at the name, turns the letter wheel. A port hands over its controller's
// buttons and axes as they change and lets time pass once a reading; every
// port shares this, so a game played on a pad records as mouse and keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.hpp"
#include "platform/platform.hpp"
#include "platform/press_latch.hpp"

namespace poprange {

enum class PadButton : uint8_t { A, B, X, Y, Back, Start, Up, Down, Left, Right, Count };
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// A stick's deflection (each axis -1..1, down positive) as the crosshair's
// speed in game pixels a second: nothing inside the dead zone, then a curve
// slow near the middle, for a small correction, and fast at the rim, for a
// sweep across the screen in about two thirds of a second.
struct StickSpeed {
  double x = 0, y = 0;
};
inline constexpr double kStickDeadZone = 0.2;
inline constexpr double kStickFullSpeed = 480;  // game pixels a second at sensitivity 1
StickSpeed StickResponse(double x, double y, double sensitivity);

// The arcade's way to type a name: up and down turn the letter under the
// cursor through A-Z, the digits and a blank; right takes the next letter,
// left goes back. Each turn becomes the keys it stands for, so line input
// sees typing: the new letter, after a Backspace for the one it replaces.
class LetterWheel {
 public:
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  static constexpr int kCount = sizeof(kLetters) - 1;
  static constexpr std::size_t kCapacity = 64;

  void Turn(int step, Keyboard& keys);
  void Next();
  void Back(Keyboard& keys);
  // Enter: the name is done, and the wheel starts again empty.
  void End(Keyboard& keys);
  // The name typed so far is unknown to the wheel (keys typed by hand).
  void Reset() { length_ = 0, open_ = true; }

 private:
  std::array<int, kCapacity> letters_{};  // indexes into kLetters
  std::size_t length_ = 0;
  bool open_ = true;  // the cursor is on an empty place after the letters
};

class PadInput {
 public:
  // The stick's speed, and the mouse's in relative mode: 1 is the default.
  void SetSensitivity(double sensitivity) { sensitivity_ = sensitivity; }
  // What the machine waits for now: at a wait A and Start are a click; where
  // it waits for typed text the d-pad turns the letter wheel.
  void SetWait(bool waiting, bool typing);
  void Axis(PadAxis axis, double value, PressLatch& latch);
  void Button(PadButton button, bool down, Keyboard& keys, PressLatch& latch);
  // Time passes: the sticks and the d-pad move the aim point (the driver's
  // units), and Back held for a second is Escape.
  void Advance(double seconds, int16_t& x, int16_t& y, Keyboard& keys);
  // The pad went: nothing of it stays down.
  void Unplugged(PressLatch& latch);
  // A stick out of its dead zone or a trigger down: the pad is in hand.
  bool Aiming() const;
  // Keys typed on a keyboard meanwhile: the wheel no longer knows the name.
  void KeyTyped() { wheel_.Reset(); }

  static constexpr double kBackHoldSeconds = 1.0;

 private:
  static constexpr std::size_t kSources = 4;  // A, right trigger; X, left trigger
  void Hold(std::size_t source, bool down, PressLatch& latch);

  double sensitivity_ = 1.0;
  bool waiting_ = false, typing_ = false;
  std::array<double, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  std::array<bool, kSources> held_{};
  bool backHeld_ = false, backSent_ = false;
  double backSeconds_ = 0;
  int nudgeX_ = 0, nudgeY_ = 0;   // game pixels the d-pad asked for
  double restX_ = 0, restY_ = 0;  // the part of a driver unit moved but not yet shown
  LetterWheel wheel_;
};

// A pad that is asked rather than heard (the browser's Gamepad API) is read
// whole at each turn: what changed since the last reading is what it sends,
// as the pad events a pad that is heard sends by itself.
struct PadReading {
  std::array<double, static_cast<std::size_t>(PadAxis::Count)> axes{};  // -1..1, triggers 0..1
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons{};
};

class PadChanges {
 public:
  // No reading: no pad there (pulled out, if one was).
  void Read(const PadReading* reading, EventSink& sink);

 private:
  std::array<int, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons_{};
  bool there_ = false;
};

}  // namespace poprange
