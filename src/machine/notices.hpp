// What each wait of the program tells the player, through the port's notice.
#pragma once

#include <string_view>

#include "platform/device_words.hpp"

namespace poprange {

inline constexpr std::string_view kNoticeTimeUp = "Time's up: click or press a key";
// The key that ends this wait stays in the buffer, so when the score earns a
// place any character typed is the first of the name; a click starts none.
inline constexpr std::string_view kNoticeTimeUpPlace =
    "Time's up, and a place is yours: click, or start typing your name";
inline constexpr std::string_view kNoticeName = "Type your name, then Enter";
inline constexpr std::string_view kNoticeEnd = "Click or press a key to end";

// Each wait's words for every device; the machine says those of the one used last.
inline constexpr NoticeWords kWaitTimeUp{kNoticeTimeUp, false, "Time's up: tap to go on", "Time's up: press A"};
inline constexpr NoticeWords kWaitTimeUpPlace{kNoticeTimeUpPlace, false,
                                              "Time's up, and a place is yours: tap to go on",
                                              "Time's up, and a place is yours: press A, then turn the letters"};
// A phone's keyboard has no Enter: the page's field asks for its Done key.
inline constexpr NoticeWords kWaitName{kNoticeName, true, "Type your name, then Done",
                                       "Your name: up and down turn the letter, right takes the next, A ends"};
inline constexpr NoticeWords kWaitEnd{kNoticeEnd, false, "Tap to end", "Press A to end"};

}  // namespace poprange
