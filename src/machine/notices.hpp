// What each wait of the program tells the player, through the port's notice.
#pragma once

#include <string_view>

namespace poprange {

// The key that ends this wait stays in the buffer, so a letter is also the
// first of the name when the score earns a place.
inline constexpr std::string_view kNoticeTimeUp = "Time's up: click or press a key (a letter also starts your name)";
inline constexpr std::string_view kNoticeName = "Type your name, then Enter";
inline constexpr std::string_view kNoticeEnd = "Click or press a key to end";

}  // namespace poprange
