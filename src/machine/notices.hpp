// What each wait of the program tells the player, through the port's notice.
#pragma once

#include <string_view>

namespace poprange {

inline constexpr std::string_view kNoticeTimeUp = "Time's up: click or press a key";
// The key that ends this wait stays in the buffer, so when the score earns a
// place any character typed is the first of the name; a click starts none.
inline constexpr std::string_view kNoticeTimeUpPlace =
    "Time's up, and a place is yours: click, or start typing your name";
inline constexpr std::string_view kNoticeName = "Type your name, then Enter";
inline constexpr std::string_view kNoticeEnd = "Click or press a key to end";

}  // namespace poprange
