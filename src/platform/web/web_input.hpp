// The page's input in the game's terms: keys by their KeyboardEvent.key
// names, the pointer over the picture in the mouse driver's units, and
// touches as the buttons they stand for. Plain C++, no browser, so the
// tests can pin it.
#pragma once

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

}  // namespace poprange::web
