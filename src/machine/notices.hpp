// What each wait of the program tells the player, through the port's notice.
#pragma once

#include <string_view>

#include "platform/platform.hpp"

namespace poprange {

inline constexpr std::string_view kNoticeTimeUp = "Time's up: click or press a key";
// The key that ends this wait stays in the buffer, so when the score earns a
// place any character typed is the first of the name; a click starts none.
inline constexpr std::string_view kNoticeTimeUpPlace =
    "Time's up, and a place is yours: click, or start typing your name";
inline constexpr std::string_view kNoticeName = "Type your name, then Enter";
inline constexpr std::string_view kNoticeEnd = "Click or press a key to end";

// Each wait's words for every device, the port choosing by the last one used.
inline constexpr Notice kWaitTimeUp{kNoticeTimeUp, false, "Time's up: tap to go on", "Time's up: press A"};
inline constexpr Notice kWaitTimeUpPlace{kNoticeTimeUpPlace, false, "Time's up, and a place is yours: tap to go on",
                                         "Time's up, and a place is yours: press A, then turn the letters"};
inline constexpr Notice kWaitName{
    kNoticeName, true, {}, "Your name: up and down turn the letter, right takes the next, A ends"};
inline constexpr Notice kWaitEnd{kNoticeEnd, false, "Tap to end", "Press A to end"};

}  // namespace poprange
