/*
 * Reads the text of a script or recording into a Script and writes a Script back as text in the
 * same line format. ParseScript cuts the text into lines and hands each to ParseLine, which picks
 * a parser by the first word; the first bad line ends the parse with its number and a message. The
 * parsers append in the order of the lines, and a stable sort by frame follows, which both the
 * replay and FormatScript's merge of the lists rely on. Key names and decimal numbers have a
 * function for each direction, so that what one writes the other reads back.
 */
#include "script/script.hpp"

#include "script/script_lines.hpp"

#include "platform/pc_text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <version>

namespace poprange {

namespace {

// Frames past this are beyond any game (90 s at 100,000 frames a second).
constexpr uint64_t kMaxFrame = 9'000'000;
// 90 / 9,000,000 = 0.00001 s, the figure named in ParseSeconds' message: at this step 90 seconds
// last exactly kMaxFrame frames, so no step that is let through needs a higher frame number.
constexpr double kLeastStep = 90.0 / kMaxFrame;

// A carriage return is dropped at the end only, so lines ending in CR LF read like those ending in
// LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word, blanks around it and a line's end ignored.
std::string_view NextWord(std::string_view& s) {
  // The rest is trimmed after the split as well as before it, so a caller can test rest.empty() to
  // refuse surplus words. With nothing left the word is empty, which the number parsers refuse.
  s = Trim(s);
  const std::string_view word = SplitWord(s);
  s = Trim(s);
  return word;
}

// The whole text must be the number: "12x" stops short of the end and fails, as do "+5" and an
// empty text. A value too large for T fails too, so 4294967296 is no seed, and an unsigned T takes
// no minus sign.
template <typename T>
bool ParseInt(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// isfinite is needed because from_chars accepts "inf" and "nan", and a NaN would pass the callers'
// range tests, every comparison with it being false.
bool ParseReal(std::string_view s, double& out) { return s.size() <= 40 && ReadReal(s, out) && std::isfinite(out); }

// The form std::from_chars reads, for the libraries read with strtod, which
// would take more (a '+', blanks, hexadecimal, "inf").
[[maybe_unused]] bool PlainDecimal(std::string_view s) {
  // Walks an optional '-', digits with at most one point, then an optional exponent. "-.5" and
  // "5." pass, having a digit on one side of the point; "." has none and "1e" lacks the exponent's
  // digits, so both fail.
  std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    if (++i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    }
    if (i == start) return false;
  }
  return i == s.size();
}

// What one line's parser answers. It knows nothing of the line's number, which ParseScript adds.
struct LineResult {
  bool ok = true;
  std::string message;
};

LineResult Fail(std::string message) { return {false, std::move(message)}; }

// Keys of "key NAME" or "type TEXT" into keys.
LineResult ParseKeys(std::string_view verb, std::string_view rest, std::vector<int>& keys) {
  if (verb == "key") {
    std::string_view name = NextWord(rest);
    if (name.empty() || !rest.empty()) return Fail("\"key\" takes one key name");
    const std::optional<int> key = KeyFromName(name);
    if (!key) return Fail("unknown key \"" + std::string(name) + "\"");
    keys.push_back(*key);
    return {};
  }
  if (verb == "type") {
    if (rest.empty()) return Fail("\"type\" needs text");
    // The text keeps its inner blanks, but those around it were trimmed on the way here, so a
    // blank at either end has to be given as "key space". Each character is its own key code:
    // "type ab" adds 97 and 98.
    for (char c : rest) {
      if (c < 32 || c > 126) return Fail("\"type\" takes printable ASCII only");
      keys.push_back(c);
    }
    return {};
  }
  return Fail("unknown word \"" + std::string(verb) + "\"");
}

LineResult ParseSeed(std::string_view rest, Script& script) {
  uint32_t seed = 0;
  if (!ParseInt(NextWord(rest), seed) || !rest.empty()) return Fail("\"seed\" takes a whole number 0 to 4294967295");
  // A later seed line replaces an earlier one, unlike "end", which may be stated once only.
  script.seed = seed;
  return {};
}

// "clock": the loading screen's readings, each "S" or "S*N" for N times in a
// row; each line adds to the list.
LineResult ParseLoading(std::string_view rest, Script& script) {
  const std::size_t before = script.clock.size();
  while (!rest.empty()) {
    std::string_view word = NextWord(rest);
    ScriptReading r;
    // "3600.5*3" becomes one entry of 3600.5 with times 3. A count of 0 is refused:
    // JournalReader::Clock hands out an entry before it counts it, so it would still be given
    // once.
    if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
      if (!ParseInt(word.substr(star + 1), r.times) || r.times == 0)
        return Fail("\"clock\" repeats a reading 1 to 4294967295 times");
      word = word.substr(0, star);
    }
    if (!ParseReal(word, r.seconds) || r.seconds < 0 || r.seconds >= 86400)
      return Fail("\"clock\" takes seconds from 0 to 86399");
    script.clock.push_back(r);
  }
  // Only a line that added nothing gets here unchanged, that is "clock" with no readings after it.
  if (script.clock.size() == before) return Fail("\"clock\" takes seconds from 0 to 86399");
  return {};
}

LineResult ParseJournal(std::string_view rest, Script& script) {
  int version = 0;
  if (!ParseInt(NextWord(rest), version) || !rest.empty() || version < 1)
    return Fail("\"journal\" takes the layout's version, a whole number");
  // Older layouts are let through and their version kept; only a newer one is refused.
  if (version > kJournalVersion)
    return Fail("the journal's layout is " + std::to_string(version) + ", newer than this game reads (" +
                std::to_string(kJournalVersion) + ")");
  script.journal = version;
  return {};
}

// "step" and "start" each take one number of seconds.
LineResult ParseSeconds(std::string_view word, std::string_view rest, Script& script) {
  double v = 0;
  // A step too small to move the clock would never end the game.
  const bool step = word == "step";
  // The least value differs by word: a start of 0 is midnight and fine, while a step must be at
  // least kLeastStep.
  if (!ParseReal(NextWord(rest), v) || !rest.empty() || v < (step ? kLeastStep : 0) || v >= 86400)
    return Fail("\"" + std::string(word) + "\" takes seconds from " + (step ? "0.00001" : "0") + " to 86399");
  (step ? script.step : script.start) = v;
  return {};
}

LineResult ParseThen(std::string_view rest, Script& script) {
  const std::string_view verb = NextWord(rest);
  std::vector<int> keys;
  LineResult r = ParseKeys(verb, rest, keys);
  if (!r.ok) return r;
  // One line makes one entry, even with several keys, because JournalReader hands out one entry
  // for each wait. "then type ab" answers one wait with two keys, two "then key" lines answer two
  // waits.
  script.thenKeys.push_back(std::move(keys));
  return {};
}

LineResult ParseMouse(uint64_t frame, std::string_view rest, Script& script) {
  int16_t x = 0, y = 0;
  if (!ParseInt(NextWord(rest), x) || !ParseInt(NextWord(rest), y) || !rest.empty() || x < 0 || x > kMouseMaxX ||
      y < 0 || y > kMouseMaxY)
    return Fail("\"mouse\" takes x 0 to " + std::to_string(kMouseMaxX) + " and y 0 to " + std::to_string(kMouseMaxY));
  // Only the position is set. The buttons stay unset, which JournalReader::EnterFrame takes as no
  // change; ParseButtons does the same the other way round.
  ScriptMouse m;
  m.frame = frame;
  m.x = x;
  m.y = y;
  script.mouse.push_back(m);
  return {};
}

LineResult ParseButtons(uint64_t frame, std::string_view rest, Script& script) {
  const std::string_view which = NextWord(rest);
  if (!rest.empty() || (which != "left" && which != "right" && which != "both" && which != "none"))
    return Fail("\"buttons\" takes left, right, both or none");
  ScriptMouse m;
  m.frame = frame;
  // Both buttons are set whichever word is given, so "left" also releases the right one and "none"
  // releases both.
  m.left = which == "left" || which == "both";
  m.right = which == "right" || which == "both";
  script.mouse.push_back(m);
  return {};
}

LineResult ParseClockReadings(uint64_t frame, std::string_view rest, Script& script) {
  // All frames' readings share one flat list, and a ScriptClock holds only where its own begin and
  // how many they are. With 10 readings stored, a line for frame 7 with two more adds {7, 10, 2}.
  // As these are positions in a list that is never reordered, the entries can be sorted by frame
  // later.
  const std::size_t first = script.readings.size();
  while (!rest.empty()) {
    double v = 0;
    if (!ParseReal(NextWord(rest), v) || v < 0 || v >= 86400) return Fail("\"clock\" takes seconds from 0 to 86399");
    script.readings.push_back(v);
  }
  const std::size_t count = script.readings.size() - first;
  if (count == 0) return Fail("\"clock\" needs at least one reading");
  // Keeps the two casts below from cutting off high bits.
  if (first > UINT32_MAX || count > UINT32_MAX) return Fail("too many clock readings");
  script.clocks.push_back(ScriptClock{frame, static_cast<uint32_t>(first), static_cast<uint32_t>(count)});
  return {};
}

LineResult ParseCheck(uint64_t frame, std::string_view rest, Script& script) {
  ScriptCheck c;
  c.frame = frame;
  // The declarators are evaluated left to right, so the score is the first word and the CRC the
  // second.
  const std::string_view scoreText = NextWord(rest), crcText = NextWord(rest);
  const char* crcEnd = crcText.data() + crcText.size();
  const auto [ptr, ec] = std::from_chars(crcText.data(), crcEnd, c.crc, 16);
  // The length test makes leading zeros compulsory: 1a2b must be written 00001a2b. A "0x" prefix
  // fails, since from_chars stops at the x.
  if (!ParseInt(scoreText, c.score) || crcText.size() != 8 || ec != std::errc() || ptr != crcEnd || !rest.empty())
    return Fail("\"check\" takes a score and a CRC-32 of 8 hex digits");
  script.checks.push_back(c);
  return {};
}

LineResult ParseEnd(std::string_view rest, Script& script) {
  uint64_t frame = 0;
  const std::string_view frameText = NextWord(rest), how = NextWord(rest);
  if (!ParseInt(frameText, frame) || frame > kMaxFrame || (how != "time" && how != "escape") || !rest.empty())
    return Fail("\"end\" takes the last frame played and \"time\" or \"escape\"");
  if (script.end) return Fail("the end is stated twice");
  script.end = ScriptEnd{frame, how == "time"};
  return {};
}

LineResult ParseAt(std::string_view rest, Script& script) {
  uint64_t frame = 0;
  const std::string_view frameText = NextWord(rest);
  if (!ParseInt(frameText, frame) || frame > kMaxFrame)
    return Fail("\"at\" needs a frame number from 0 to " + std::to_string(kMaxFrame));
  const std::string_view verb = NextWord(rest);
  if (verb == "mouse") return ParseMouse(frame, rest, script);
  if (verb == "buttons") return ParseButtons(frame, rest, script);
  if (verb == "clock") return ParseClockReadings(frame, rest, script);
  if (verb == "check") return ParseCheck(frame, rest, script);
  // Any other word is left to ParseKeys, which also words the refusal of an unknown one.
  ScriptKeys k;
  k.frame = frame;
  LineResult r = ParseKeys(verb, rest, k.keys);
  if (!r.ok) return r;
  script.frameKeys.push_back(std::move(k));
  return {};
}

LineResult ParseLine(std::string_view line, Script& script) {
  std::string_view rest = line;
  const std::string_view first = NextWord(rest);
  if (first == "seed") return ParseSeed(rest, script);
  if (first == "clock") return ParseLoading(rest, script);
  if (first == "journal") return ParseJournal(rest, script);
  if (first == "step" || first == "start") return ParseSeconds(first, rest, script);
  if (first == "then") return ParseThen(rest, script);
  if (first == "at") return ParseAt(rest, script);
  if (first == "end") return ParseEnd(rest, script);
  // Header lines are tried last and get the whole line, as NextWord has already taken the first
  // word off rest. A header word equal to one tested above would never reach ParseHeaderLine.
  HeaderLineResult header = ParseHeaderLine(line, script.header);
  if (header.kind == HeaderLineResult::Kind::Read) return {};
  if (header.kind == HeaderLineResult::Kind::Bad) return Fail(std::move(header.message));
  return Fail("unknown word \"" + std::string(first) + "\"");
}

}  // namespace

namespace {

struct NamedKey {
  int code;
  std::string_view name;
};
// Searched in both directions, by name and by code. The blank needs a name because NextWord would
// trim the character itself away.
constexpr NamedKey kNamedKeys[] = {
    {kKeyEscape, "esc"}, {kKeyEnter, "enter"}, {kKeyBackspace, "backspace"}, {' ', "space"},
    {kKeyLeft, "left"},  {kKeyRight, "right"}, {kKeyOther, "other"},
};

}  // namespace

// Names from the table come first, then a single printable ASCII character standing for its own
// code, then a single UTF-8 character that fills the whole name.
std::optional<int> KeyFromName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return k.code;
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name[0];
  // One of the PC's other characters, in UTF-8 as it is printed.
  if (const std::size_t length = Utf8SequenceLength(name); length > 1 && length == name.size()) {
    const int key = KeyOfCharacter(Utf8Character(name, length));
    if (key > kKeyPc && key < kKeyPc + 256) return key;
  }
  // Recordings made before keys without a character had a name wrote a NUL byte.
  if (name == std::string_view("\0", 1)) return kKeyOther;
  return std::nullopt;
}

// The view returned points at a literal or a static table, so it stays valid after the call.
std::string_view KeyName(int key) {
  for (const NamedKey& k : kNamedKeys)
    if (key == k.code) return k.name;
  // Every character's own text, made once, so naming a key never allocates.
  static const auto kChars = [] {
    std::array<char, 128> chars{};
    for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char>(i);
    return chars;
  }();
  // The PC's other characters in UTF-8, each in its own four bytes.
  static const auto kPcChars = [] {
    std::array<std::array<char, 4>, 256> chars{};
    std::array<uint8_t, 256> lengths{};
    // Byte 0 is left out with length 0; the lookup below asks for key > kKeyPc, so it never
    // reaches that entry.
    for (std::size_t b = 1; b < 256; ++b) {
      std::string utf8;
      AppendUtf8(utf8, PcCharacter(static_cast<uint8_t>(b)));
      std::copy(utf8.begin(), utf8.end(), chars[b].begin());
      lengths[b] = static_cast<uint8_t>(utf8.size());
    }
    return std::pair{chars, lengths};
  }();
  if (key > kKeyPc && key < kKeyPc + 256) {
    const auto b = static_cast<std::size_t>(key - kKeyPc);
    return std::string_view(kPcChars.first[b].data(), kPcChars.second[b]);
  }
  // A code no port gives, and a character the PC has not, read back as a key
  // without a character.
  if (key <= 32 || key >= 127) return "other";
  return std::string_view(&kChars[static_cast<std::size_t>(key)], 1);
}

// Succeeds only if the whole text is one number within a double's range.
bool ReadReal(std::string_view text, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // Not strtod: MinGW's misreads some decimals in their last bit.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
#else
  // The web build's libc++ has no from_chars for doubles; its strtod is exact.
  if (!PlainDecimal(text) || text.size() > 400) return false;
  // strtod needs a closing NUL, which a view need not have, so the text is copied; 408 bytes hold
  // the 400 allowed and the NUL. errno is cleared first because strtod leaves it alone on success.
  char buffer[408];
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  errno = 0;
  value = std::strtod(buffer, nullptr);
  return errno != ERANGE;  // from_chars refuses what is out of a double's range
#endif
}

std::string_view RealText(double v, char (&buffer)[32]) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer is large enough and the error code can be ignored. The view points into the
  // caller's buffer.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  (void)ec;
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
#else
  return PortableRealText(v, buffer);
#endif
}

ScriptParse ParseScript(std::string_view text) {
  ScriptParse result;
  int lineNumber = 0, lastTableLine = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Tested before the trim and the comment test, so blanks and comments count towards the limit
    // too.
    if (line.size() > 4096) {
      result.error = ScriptError{lineNumber, "the line is longer than 4096 characters"};
      return result;
    }
    line = Trim(line);
    // Whole-line comments only, so "key #" stays a key.
    if (line.empty() || line.front() == '#') continue;
    // ParseLine does not tell which kind of line it read; a table that has grown shows it was a
    // table row. Its line number is kept for the row count error, which can only be found at the
    // end.
    const std::size_t rows = result.script.header.table.size();
    const LineResult r = ParseLine(line, result.script);
    if (!r.ok) {
      result.error = ScriptError{lineNumber, r.message};
      return result;
    }
    if (result.script.header.table.size() != rows) lastTableLine = lineNumber;
  }
  Script& s = result.script;
  // No table at all is allowed; one with some rows but not kTableRows is refused.
  if (!s.header.table.empty() && s.header.table.size() != kTableRows) {
    result.error =
        ScriptError{lastTableLine, "the table has " + std::to_string(s.header.table.size()) + " rows; a table has ten"};
    return result;
  }
  // Lines may come in any order; frames replay in order.
  auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
  // Stable, so that entries of one frame keep the order of their lines: keys are pressed as
  // listed, and of two mouse positions the later one holds.
  std::stable_sort(s.mouse.begin(), s.mouse.end(), byFrame);
  std::stable_sort(s.frameKeys.begin(), s.frameKeys.end(), byFrame);
  std::stable_sort(s.clocks.begin(), s.clocks.end(), byFrame);
  std::stable_sort(s.checks.begin(), s.checks.end(), byFrame);
  return result;
}

namespace {

// Above every frame number the parser accepts, so a list that has run out loses each comparison in
// the merge, and the merge ends when all four have.
constexpr uint64_t kNoFrame = std::numeric_limits<uint64_t>::max();

template <typename List>
uint64_t FrameAt(const List& list, std::size_t at) {
  return at < list.size() ? list[at].frame : kNoFrame;
}

void FormatMouse(const ScriptMouse& e, ScriptLines& lines, std::string& out) {
  if (e.x && e.y) out += lines.Mouse(e.frame, *e.x, *e.y);
  if (e.left && e.right) out += lines.Buttons(e.frame, *e.left, *e.right);
}

void FormatLoading(std::span<const ScriptReading> readings, ScriptLines& lines, std::string& out) {
  // Splitting the list over several lines loses nothing, as ParseLoading adds each line to the
  // same list.
  for (std::size_t at = 0; at < readings.size(); at += ScriptLines::kReadingsALine)
    out += lines.Loading(readings.subspan(at));
}

// The four frame-ordered lists merged, so the file reads frame by frame.
void FormatFrames(const Script& s, ScriptLines& lines, std::string& out) {
  std::size_t m = 0, k = 0, c = 0, x = 0;
  for (;;) {
    const uint64_t fm = FrameAt(s.mouse, m), fk = FrameAt(s.frameKeys, k);
    const uint64_t fc = FrameAt(s.clocks, c), fx = FrameAt(s.checks, x);
    // Each turn writes one entry of the lowest frame left; on a tie the order is clock, mouse,
    // keys, check. With clocks at 0 and 1, a mouse and a check at 0 and a key at 1, the lines are
    // clock 0, mouse 0, check 0, clock 1, key 1. The lists must already be in frame order.
    const uint64_t f = std::min({fm, fk, fc, fx});
    if (f == kNoFrame) return;
    if (fc == f) {
      out += lines.Clock(f, s.Readings(s.clocks[c++]));
    } else if (fm == f) {
      FormatMouse(s.mouse[m++], lines, out);
    } else if (fk == f) {
      // A "type" line comes back as one line for each key; the replay still presses them in the
      // same order at that frame.
      for (int key : s.frameKeys[k++].keys) out += lines.Key(f, key);
    } else {
      out += lines.Check(f, s.checks[x].score, s.checks[x].crc);
      ++x;
    }
  }
}

}  // namespace

std::string FormatScript(const Script& s) {
  ScriptLines lines;
  std::string out;
  // Layout 1 is left unstated.
  if (s.journal != 1) out += lines.Journal(s.journal);
  out += FormatHeaderLines(s.header);
  if (s.seed) out += lines.Seed(*s.seed);
  FormatLoading(s.clock, lines, out);
  if (s.step) out += lines.Seconds("step", *s.step);
  if (s.start) out += lines.Seconds("start", *s.start);
  FormatFrames(s, lines, out);
  if (s.end) out += lines.End(s.end->frame, s.end->timeUp);
  // One line per wait: a wait takes all the keys of its line at once.
  for (const auto& keys : s.thenKeys) out += lines.Then(keys);
  return out;
}

// Frames per second from the first reading of the first and last frames that have any, else from
// the step, else nothing. The clock lists must be in frame order.
std::optional<int> RecordedPace(const Script& script) {
  const auto& clocks = script.clocks;
  if (clocks.size() >= 2 && clocks.back().frame > clocks.front().frame) {
    double seconds = script.Readings(clocks.back()).front() - script.Readings(clocks.front()).front();
    // Frame 0 at 86395 and frame 300 at 5 give -86390, which becomes 10 seconds and so 30 frames a
    // second.
    if (seconds < 0) seconds += 86400.0;  // across midnight
    if (seconds > 0) {
      const double fps = static_cast<double>(clocks.back().frame - clocks.front().frame) / seconds;
      return static_cast<int>(std::clamp(std::lround(fps), 1L, 1000L));
    }
  }
  // Also reached when the readings do not differ. A step of 0.033 gives 30.3, rounded to 30; the
  // least step gives 100,000, held to 1000.
  if (script.step) return static_cast<int>(std::clamp(std::lround(1.0 / *script.step), 1L, 1000L));
  return std::nullopt;
}

}  // namespace poprange
