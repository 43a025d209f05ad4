// The page's input in the game's terms: keys by their KeyboardEvent.key
// names, the pointer over the picture in the mouse driver's units, and
// touches as the buttons they stand for. Plain C++, no browser, so the
// tests can pin it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/mouse_reading.hpp"
#include "platform/press_latch.hpp"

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

// Touch: a finger that lands on an empty glass aims there and holds the left
// button; a second finger withdraws that press (two fingers seldom land in
// the same event) and presses the right one, so a two-finger tap reloads and
// fires nothing. Lifting every finger releases both.
//
// As a touchpad instead, the finger never covers what it aims at: a drag
// moves the crosshair by the drag's length from wherever it is, a tap
// (lifted before it went further than kTapReach) fires where the crosshair
// is, not where the finger was; two fingers still reload.
class TouchPad {
 public:
  enum class Aim : uint8_t { Direct, Touchpad };
  // Across and down in the driver's units; beyond it a touch is a drag.
  static constexpr int kTapReach = 8;

  // After each touch event: how many fingers are down, and where the first is.
  void Change(PressLatch& latch, int fingers, const MouseReading& first, Aim aim = Aim::Direct);
  // A finger is on the glass.
  bool Touched() const { return fingers_ > 0; }

 private:
  void Drag(PressLatch& latch, const MouseReading& finger);

  int fingers_ = 0;
  MouseReading from_{}, aimFrom_{};  // where the drag began, and the crosshair then
  bool dragged_ = false;
};

}  // namespace poprange::web
