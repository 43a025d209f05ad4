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

// The game's code for a key, or nothing for a key the game never sees (a
// modifier on its own, a shortcut with Ctrl or Cmd, the browser's own F11
// and F12). A key with a character of its own outside printable ASCII, or a
// named key such as Tab or Up, is kKeyOther; the left and right arrows have
// codes of their own.
std::optional<int> KeyCode(std::string_view key, bool ctrlOrMeta);

// A point over the shown picture (CSS pixels from its top-left corner, the
// picture shownWidth x shownHeight) in the driver's units: x 0..639, y 0..199,
// clamped to the picture.
MouseReading PointerOnPicture(double x, double y, double shownWidth, double shownHeight);

// Touch: a finger that lands on an empty glass aims there and holds the left
// button; a second finger withdraws that press (two fingers seldom land in
// the same event) and presses the right one, so a two-finger tap reloads and
// fires nothing. Lifting every finger releases both.
class TouchPad {
 public:
  // After each touch event: how many fingers are down, and where the first is.
  void Change(PressLatch& latch, int fingers, const MouseReading& first);

 private:
  int fingers_ = 0;
};

}  // namespace poprange::web
