// The headless input script: what the mouse, the keyboard and the clock do,
// frame by frame. Format in docs/headless.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "script/script_header.hpp"

namespace poprange {

struct ScriptMouse {
  uint64_t frame = 0;
  std::optional<int16_t> x, y;      // set by "mouse"
  std::optional<bool> left, right;  // set by "buttons"
};

struct ScriptKeys {
  uint64_t frame = 0;
  std::vector<int> keys;
};

// Frame N's clock readings, in order: `count` of the script's `readings`
// from `first`. One list for all frames, so a long game is not thousands of
// small blocks to make, copy and free.
struct ScriptClock {
  uint64_t frame = 0;
  uint32_t first = 0, count = 0;
};

// What a recorded game held after frame N, for a replay to check against.
struct ScriptCheck {
  uint64_t frame = 0;
  int16_t score = 0;
  uint32_t crc = 0;  // of the trace lines of frames 0 to N (docs/replays.md)
};

// The last frame a recorded game played, and whether its time was up then
// (else Escape ended it).
struct ScriptEnd {
  uint64_t frame = 0;
  bool timeUp = true;
};

// A reading the loading screen made, and how many times in a row.
struct ScriptReading {
  double seconds = 0;
  uint32_t times = 1;
  bool operator==(const ScriptReading&) const = default;
};

// The journal's layout: 1 for recordings that made up their loading clock
// (one "clock" reading the replay ticked on from), 2 for those that hold the
// loading screen's every reading and, seeded from the clock, no seed.
inline constexpr int kJournalVersion = 2;

struct Script {
  RecordingHeader header;
  int journal = 1;  // the "journal" line's version; 1 when it has none
  std::optional<uint32_t> seed;
  std::vector<ScriptReading> clock;        // the loading screen's readings in order, seconds since midnight
  std::optional<double> start;             // the reading the game's start takes
  std::optional<double> step;              // virtual seconds per shown frame
  std::vector<ScriptMouse> mouse;          // in frame order
  std::vector<ScriptKeys> frameKeys;       // in frame order
  std::vector<ScriptClock> clocks;         // in frame order
  std::vector<double> readings;            // every frame's clock readings, as the clock lines give them
  std::vector<std::vector<int>> thenKeys;  // one entry per "then" line
  std::vector<ScriptCheck> checks;         // in frame order
  std::optional<ScriptEnd> end;

  std::span<const double> Readings(const ScriptClock& c) const {
    return std::span<const double>(readings).subspan(c.first, c.count);
  }
};

struct ScriptError {
  int line = 0;  // from 1
  std::string message;
};

// Parses a whole script; the first bad line gives the error.
struct ScriptParse {
  Script script;
  std::optional<ScriptError> error;
};
ScriptParse ParseScript(std::string_view text);

// Writes a script that ParseScript reads back as the same script.
std::string FormatScript(const Script& script);
// The frames a second a recording was played at, from its clock readings (or
// its step); none when it says nothing of its pace.
std::optional<int> RecordedPace(const Script& script);

// "esc", "enter", "backspace", "space", "left", "right", "other" (any key
// without a character) or one printable character; one of the PC's other
// characters in UTF-8 (key ü).
std::optional<int> KeyFromName(std::string_view name);
// The name a key has in a script; the text lasts as long as the program.
// A code with no name of its own is "other".
std::string_view KeyName(int key);
// The shortest text that reads back as exactly v, into the caller's buffer
// (no allocation: recordings are written during play).
std::string_view RealText(double v, char (&buffer)[32]);
// The number a text spells, read alike on every system: the plain decimal
// form of std::from_chars (an optional '-', digits with an optional point,
// an optional exponent), nothing before or after it. False for anything else.
bool ReadReal(std::string_view text, double& value);
// The same text made without std::to_chars, for standard libraries that lack
// it for floating point; RealText uses it there.
std::string_view PortableRealText(double v, char (&buffer)[32]);

}  // namespace poprange
