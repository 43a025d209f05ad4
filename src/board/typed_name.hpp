// The name typed in a recorded game that earned a place in the player's
// table: the recording holds every key pressed after play, and the name
// entry takes them as it took them then.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/script.hpp"

namespace poprange::board {

// The most the name entry takes, as the game's table screen asks.
inline constexpr std::size_t kMostNameLength = 25;

// The name the keys type after play: those typed in play that still wait
// in the keyboard, then the key that ended the wait after the game (it stays
// waiting too), then each line as the line input edits it, until one holds a
// single item. Nothing when no line was ended with Enter (the recording
// stops mid-name).
std::optional<std::string> TypedName(const Script& script, const std::vector<int>& keysWaiting = {});

// A name a sender gives, when it is one the name entry could have typed
// (printable ASCII, at most kMostNameLength, blanks around it removed);
// nothing when it is not.
std::optional<std::string> GivenName(std::string_view text);

}  // namespace poprange::board
