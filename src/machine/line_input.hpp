// Line input as the player knows it: one answer per line, asked again until
// the line holds exactly one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "machine/machine.hpp"

namespace poprange {

// The one item a typed line holds: blanks before it skipped; a text in double
// quotes taken without them (a missing closing quote runs to the line's end);
// otherwise up to the line's end with trailing blanks removed. Nothing when
// anything follows the item (an unquoted comma, text after the closing quote).
std::optional<std::string> LineItem(std::string_view line);

// Shown before asking again, on a row of its own.
inline constexpr std::string_view kAskAgain = "One answer only (put commas in quotes).";

// Writes the prompt as it is, then reads one line at the cursor: echoed in the
// text colour, Backspace edits, Enter ends, at most maxLength characters.
// The line holds the PC's bytes; a character the PC has not is left out, and
// the notice (the wait's own, when given) says so until the next key.
Task<Flow> ReadLine(Machine& machine, std::string_view prompt, std::size_t maxLength, std::string& line,
                    NoticeWords notice = {});

// What the notice says after the wait's own when a character the PC has
// not was typed (the notices' font has not that character either).
std::string NoticeLeavingOut(std::string_view notice);

// What a line cut short holds: its one item, or else the whole line with
// the blanks around it removed.
std::string ItemSoFar(std::string_view line);

// Reads lines, repeating message and prompt, until one holds a single item.
// While a line is typed, item holds it as it stands; ended from outside,
// item is ItemSoFar of the line.
Task<Flow> InputItem(Machine& machine, std::string_view prompt, std::size_t maxLength, std::string& item,
                     NoticeWords notice = {});

}  // namespace poprange
