#include "replay/line_packing.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "script/script.hpp"

namespace poprange {

namespace {

// A packed line starts with one of these; a plain line that happens to
// start with one is kept behind kKept.
constexpr char kAt = '\x01';     // kAt STEP " " REST     is  "at N " REST
constexpr char kClock = '\x02';  // kClock STEP (" " D)+  is  "at N clock R..."
constexpr char kKept = '\x03';
// From layout 2: kLoading (" " STEP ["*" TIMES])+  is  "clock R["*"TIMES]..."
constexpr char kLoading = '\x04';

bool IsPacked(char c, int layout) { return c == kAt || c == kClock || c == kKept || (layout >= 2 && c == kLoading); }

constexpr int64_t kMaxFrame = std::numeric_limits<int64_t>::max();
constexpr uint32_t kInfinityBits = 0x7f800000;  // the finite non-negative floats lie below

void AppendInt(std::string& out, int64_t value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

// How the recorder writes a reading: the shortest text of the double. (No
// std::bit_cast: the web build's standard library has none.)
std::string_view ReadingText(uint32_t bits, char (&digits)[32]) {
  float reading;
  std::memcpy(&reading, &bits, sizeof reading);
  return RealText(static_cast<double>(reading), digits);
}

// The bits of a non-negative float written as the recorder writes it.
std::optional<uint32_t> ReadingBits(std::string_view token) {
  double value = 0;
  if (token.size() > 30 || !ReadReal(token, value) || !std::isfinite(value) || std::signbit(value)) return std::nullopt;
  const float reading = static_cast<float>(value);
  if (static_cast<double>(reading) != value) return std::nullopt;
  uint32_t bits;
  std::memcpy(&bits, &reading, sizeof bits);
  char digits[32];
  if (ReadingText(bits, digits) != token) return std::nullopt;
  return bits;
}

// "at N " with N as the recorder writes it; the rest of the line after it.
bool SplitAt(std::string_view line, int64_t& frame, std::string_view& rest) {
  if (line.substr(0, 3) != "at ") return false;
  line.remove_prefix(3);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || space == 0 || line[0] < '0' || line[0] > '9') return false;
  if (line[0] == '0' && space > 1) return false;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + space, frame);
  if (ec != std::errc() || ptr != line.data() + space || frame < 0) return false;
  rest = line.substr(space + 1);
  return true;
}

// The next of the parts s holds between single blanks; false once none is left.
bool NextPart(std::optional<std::string_view>& s, std::string_view& part) {
  if (!s) return false;
  const std::size_t space = s->find(' ');
  part = s->substr(0, space);
  if (space == std::string_view::npos) {
    s.reset();
  } else {
    s->remove_prefix(space + 1);
  }
  return true;
}

struct Steps {
  int64_t frame = 0;
  uint32_t bits = 0;
};

// A clock line as kClock..., or false when a reading is not the recorder's.
bool PackClock(std::string_view readings, int64_t step, Steps& last, std::string& out) {
  std::string packed(1, kClock);
  AppendInt(packed, step);
  uint32_t bits = last.bits;
  std::optional<std::string_view> rest = readings;
  for (std::string_view token; NextPart(rest, token);) {
    const std::optional<uint32_t> next = ReadingBits(token);
    if (!next) return false;
    packed += ' ';
    AppendInt(packed, int64_t{*next} - int64_t{bits});
    bits = *next;
  }
  last.bits = bits;
  out += packed;
  return true;
}

// The loading screen's readings as kLoading..., or false when a reading is
// not the recorder's. A reading taken again and again keeps its count as
// written.
bool PackLoading(std::string_view readings, Steps& last, std::string& out) {
  std::string packed(1, kLoading);
  uint32_t bits = last.bits;
  std::optional<std::string_view> rest = readings;
  for (std::string_view token; NextPart(rest, token);) {
    const std::size_t star = token.find('*');
    const std::optional<uint32_t> next = ReadingBits(token.substr(0, star));
    if (!next || (star != std::string_view::npos && star + 1 == token.size())) return false;
    packed += ' ';
    AppendInt(packed, int64_t{*next} - int64_t{bits});
    if (star != std::string_view::npos) packed += token.substr(star);
    bits = *next;
  }
  last.bits = bits;
  out += packed;
  return true;
}

void PackLine(std::string_view line, Steps& last, std::string& out) {
  int64_t frame = 0;
  std::string_view rest;
  if (SplitAt(line, frame, rest)) {
    const int64_t step = frame - last.frame;
    last.frame = frame;
    if (rest.substr(0, 6) == "clock " && PackClock(rest.substr(6), step, last, out)) return;
    out += kAt;
    AppendInt(out, step);
    out += ' ';
    out += rest;
    return;
  }
  if (line.size() > 6 && line.substr(0, 6) == "clock " && PackLoading(line.substr(6), last, out)) return;
  if (!line.empty() && IsPacked(line[0], kPackingLayout)) out += kKept;
  out += line;
}

bool ReadInt(std::string_view s, int64_t& value) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

// The frame a packed line's step leads to, or false when it leaves 0..kMaxFrame.
bool NextFrame(std::string_view stepText, Steps& last) {
  int64_t step = 0;
  if (!ReadInt(stepText, step)) return false;
  if (step > 0 ? last.frame > kMaxFrame - step : last.frame < -step) return false;
  last.frame += step;
  return true;
}

// A reading's step from the one before; false when it leaves the finite floats.
bool NextReading(std::string_view stepText, Steps& last) {
  int64_t step = 0;
  if (!ReadInt(stepText, step)) return false;
  // Checked before adding, so a step near the ends of int64_t cannot wrap.
  const int64_t from = int64_t{last.bits};
  if (step < -from || step >= int64_t{kInfinityBits} - from) return false;
  last.bits = static_cast<uint32_t>(from + step);
  return true;
}

// Stops early, having written past limit, when the line alone is too long.
bool UnpackClock(std::string_view body, Steps& last, std::size_t limit, std::string& out) {
  std::optional<std::string_view> rest = body;
  std::string_view part;
  if (!NextPart(rest, part) || !NextFrame(part, last) || !rest) return false;
  out += "at ";
  AppendInt(out, last.frame);
  out += " clock";
  while (NextPart(rest, part) && out.size() <= limit) {
    if (!NextReading(part, last)) return false;
    char digits[32];
    out += ' ';
    out += ReadingText(last.bits, digits);
  }
  return true;
}

bool UnpackLoading(std::string_view body, Steps& last, std::size_t limit, std::string& out) {
  std::optional<std::string_view> rest = body;
  std::string_view part;
  if (!NextPart(rest, part) || !part.empty() || !rest) return false;  // the blank after kLoading
  out += "clock";
  while (NextPart(rest, part) && out.size() <= limit) {
    const std::size_t star = part.find('*');
    if (!NextReading(part.substr(0, star), last)) return false;
    char digits[32];
    out += ' ';
    out += ReadingText(last.bits, digits);
    if (star != std::string_view::npos) out += part.substr(star);
  }
  return true;
}

bool UnpackLine(std::string_view line, Steps& last, std::size_t limit, int layout, std::string& out) {
  if (line.empty() || !IsPacked(line[0], layout)) {
    out += line;
    return true;
  }
  const char kind = line[0];
  line.remove_prefix(1);
  if (kind == kKept) {
    out += line;
    return true;
  }
  if (kind == kClock) return UnpackClock(line, last, limit, out);
  if (kind == kLoading) return UnpackLoading(line, last, limit, out);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || !NextFrame(line.substr(0, space), last)) return false;
  out += "at ";
  AppendInt(out, last.frame);
  out += ' ';
  out += line.substr(space + 1);
  return true;
}

}  // namespace

std::string PackScriptLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 3);
  Steps last;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    PackLine(text.substr(start, end - start), last, out);
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

UnpackedLines UnpackScriptLines(std::string_view packed, std::size_t limit, int layout) {
  UnpackedLines result;
  Steps last;
  for (std::size_t start = 0;;) {
    const std::size_t end = packed.find('\n', start);
    if (!UnpackLine(packed.substr(start, end - start), last, limit, layout, result.text)) {
      result.problem = UnpackedLines::Problem::Malformed;
      break;
    }
    if (end != std::string_view::npos) result.text += '\n';
    if (result.text.size() > limit) {
      result.problem = UnpackedLines::Problem::TooLarge;
      break;
    }
    if (end == std::string_view::npos) return result;
    start = end + 1;
  }
  result.text.clear();
  return result;
}

}  // namespace poprange
