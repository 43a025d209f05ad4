// The page's keys in the game's terms, by their KeyboardEvent.key names,
// and which of them the browser keeps. Plain C++, no browser, so the tests
// can pin it.
#pragma once

#include <optional>
#include <string_view>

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

}  // namespace poprange::web
