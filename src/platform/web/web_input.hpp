// The page's input in the game's terms: keys by their KeyboardEvent.key
// names, the pointer over the picture in the mouse driver's units, and
// presses held until the game has read them. Plain C++, no browser, so the
// tests can pin it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/mouse_reading.hpp"

namespace poprange::web {

// The game's code for a key, or nothing for a key the game never sees and
// the browser keeps (a modifier on its own, a shortcut with Ctrl, Cmd or
// Alt, Tab to move between the controls, the function keys). A key with a
// character of its own outside printable ASCII, or a named key such as Up,
// is kKeyOther; the left and right arrows have codes of their own.
std::optional<int> KeyCode(std::string_view key, bool ctrlOrMeta, bool alt = false);

// Whether a key the game sees is also kept from the browser. At a wait every
// key is the game's; during play it uses Escape (and a replay the arrows)
// alone, so the others do what the browser does with them as well.
bool TakenFromBrowser(int code, bool waiting);

// A point over the shown picture (CSS pixels from its top-left corner, the
// picture shownWidth x shownHeight) in the driver's units: x 0..639, y 0..199,
// clamped to the picture.
MouseReading PointerOnPicture(double x, double y, double shownWidth, double shownHeight);

enum class Button : int { Left, Right };

// Where the pointer is and which buttons are down, with a press kept until
// the next reading even when it was released before it: a quick click lasts
// less than a frame.
class PointerLatch {
 public:
  void Move(int16_t x, int16_t y);
  void Press(Button b);
  void Release(Button b);
  void ReleaseAll();
  // As if the button had never been pressed since the last reading.
  void Withdraw(Button b);
  // Down now or pressed since the last reading.
  MouseReading Read();
  // A press has come since the last call (a wait for input ends on it).
  bool TakeNews();

 private:
  static std::size_t Index(Button b) { return static_cast<std::size_t>(b); }

  MouseReading at_;
  std::array<bool, 2> down_{}, pressed_{};
  bool news_ = false;
};

// Touch: a finger that lands on an empty glass aims there and holds the left
// button; a second finger withdraws that press (two fingers seldom land in
// the same event) and presses the right one, so a two-finger tap reloads and
// fires nothing. Lifting every finger releases both.
class TouchPad {
 public:
  // After each touch event: how many fingers are down, and where the first is.
  void Change(PointerLatch& latch, int fingers, const MouseReading& first);

 private:
  int fingers_ = 0;
};

}  // namespace poprange::web
