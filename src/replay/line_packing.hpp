// A recording's text in the form it is deflated in. Most of a recording is
// "at N clock A B" lines whose frame goes up by one and whose readings move
// on by a frame's time each; deflate finds little to share in the changing
// digits. Packed, such a line holds only the steps: the frame's from the
// previous "at" line's, and each reading's from the reading before it, in
// steps of the float the clock was read as. Other "at" lines keep their
// words and lose only the frame's digits.
//
// From layout 2 the loading screen's "clock" lines are packed the same way:
// each reading as its step from the one before, a count of repeats as it is.
//
// Packing is exact: any text unpacks to itself, byte for byte. A line is
// packed only when its numbers are written as the recorder writes them
// (shortest decimal, no leading zeros), so that unpacking writes them the
// same way; every other line is kept as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace poprange {

// The layout PackScriptLines writes; UnpackScriptLines reads it and the ones before.
inline constexpr int kPackingLayout = 2;

std::string PackScriptLines(std::string_view text);

struct UnpackedLines {
  enum class Problem { None, Malformed, TooLarge };
  std::string text;
  Problem problem = Problem::None;
};

// Malformed when a packed line cannot be read or steps out of range;
// TooLarge as soon as the text would grow past limit bytes.
UnpackedLines UnpackScriptLines(std::string_view packed, std::size_t limit, int layout = kPackingLayout);

}  // namespace poprange
