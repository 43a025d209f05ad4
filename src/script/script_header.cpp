/*
 * Turns the statements at a recording's head into a RecordingHeader and back into text.
 * ParseHeaderLine cuts off the first word, picks a branch by it, and has the remainder checked
 * before anything is stored. The same header must be passed for line after line, since what
 * earlier lines filled in is what reveals a repeated statement or a surplus table row.
 * FormatHeaderLines goes the other way and writes the fields unchecked, so they must already fit
 * what the parser accepts.
 */
#include "script/script_header.hpp"

#include <charconv>

namespace poprange {

namespace {

constexpr std::size_t kMaxVersion = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Text a line can hold and give back: no control bytes.
bool IsText(std::string_view s) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
  // below 32 and be refused.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

bool IsVersion(std::string_view word) {
  if (word.empty() || word.size() > kMaxVersion) return false;
  for (char c : word) {
    const bool alnum = IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && c != '.' && c != '-' && c != '+') return false;
  }
  return true;
}

// YYYY-MM-DDTHH:MM:SS, digits where the letters are.
bool IsDateTime(std::string_view s) {
  // The shape alone is judged, so a month of 13 passes. Equal lengths, checked first, keep
  // kShape[i] in range.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (s.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (kShape[i] == 'd' ? !IsDigit(s[i]) : s[i] != kShape[i]) return false;
  return true;
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits, letters and dots: what a board's token is made of.
bool IsToken(std::string_view word) {
  if (word.empty() || word.size() > kMaxSeedToken) return false;
  for (char c : word)
    if (!IsDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '.') return false;
  return true;
}

HeaderLineResult Bad(std::string message) { return {HeaderLineResult::Kind::Bad, std::move(message)}; }
HeaderLineResult Read() { return {HeaderLineResult::Kind::Read, {}}; }

// Once per recording: a second statement of the same thing is refused.
HeaderLineResult Take(std::optional<std::string>& field, std::string_view value, const char* what) {
  // A refused repeat leaves the first value in place.
  if (field) return Bad(std::string("the ") + what + " is stated twice");
  field = std::string(value);
  return Read();
}

// SCORE "NAME": the name is all between the first and the last double quote.
HeaderLineResult ParseTableRow(std::string_view rest, RecordingHeader& header) {
  const std::string_view scoreText = SplitWord(rest);
  int16_t score = 0;
  const auto [end, ec] = std::from_chars(scoreText.data(), scoreText.data() + scoreText.size(), score);
  // from_chars stops at the first character it can't use, so end must reach the end of the word:
  // "12x" yields 12 but is refused. 40000 fails through ec, being past int16_t.
  const bool scored = !scoreText.empty() && ec == std::errc() && end == scoreText.data() + scoreText.size();
  // The size test keeps a lone quote from serving as both the opening and the closing one.
  const bool quoted = rest.size() >= 2 && rest.front() == '"' && rest.back() == '"';
  if (!scored || !quoted || !IsText(rest))
    return Bad("\"table\" takes a score from -32768 to 32767 and a name in double quotes");
  if (header.table.size() == kTableRows) return Bad("the table has more than ten rows");
  header.table.push_back(TableRow{score, std::string(rest.substr(1, rest.size() - 2))});
  return Read();
}

}  // namespace

// Given 500 "AL B", this returns 500 and leaves "AL B" with its quotes in s. The word is a view of
// the caller's text and lives no longer than that text. A leading blank gives an empty word.
std::string_view SplitWord(std::string_view& s) {
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  const std::string_view word = s.substr(0, end);
  while (end < s.size() && IsBlank(s[end])) ++end;
  s.remove_prefix(end);
  return word;
}

std::string ThemeNameProblem(std::string_view name) {
  if (name.size() > kMaxThemeName)
    return "it is " + std::to_string(name.size()) + " characters long, and a theme's name is at most " +
           std::to_string(kMaxThemeName);
  if (!IsText(name)) return "it holds a control character, which a theme's name cannot";
  if (name == "." || name == "..") return "\".\" and \"..\" name folders, not themes";
  return {};
}

HeaderLineResult ParseHeaderLine(std::string_view line, RecordingHeader& header) {
  std::string_view rest = line;
  const std::string_view first = SplitWord(rest);
  if (first == "version") {
    // rest is everything after the first word, so "1.0 beta" is refused for its blank.
    if (!IsVersion(rest)) return Bad("\"version\" takes one word of letters, digits, '.', '-' and '+'");
    return Take(header.version, rest, "version");
  }
  if (first == "theme") {
    // An empty name has to be caught here, since ThemeNameProblem returns no problem for one.
    if (rest.empty() || !ThemeNameProblem(rest).empty())
      return Bad("\"theme\" takes the theme's name, up to " + std::to_string(kMaxThemeName) + " characters");
    return Take(header.theme, rest, "theme");
  }
  if (first == "played") {
    if (!IsDateTime(rest)) return Bad("\"played\" takes a date and time, 2026-12-20T14:05:09");
    return Take(header.played, rest, "time played");
  }
  if (first == "sheet") {
    const std::optional<SheetDigest> digest = ParseDigestHex(rest);
    if (!digest) return Bad("\"sheet\" takes the sheet's SHA-256, 64 hex digits");
    // Take handles only strings, so the digest needs its own test for a repeat.
    if (header.sheet) return Bad("the sheet is stated twice");
    header.sheet = digest;
    return Read();
  }
  if (first == "token") {
    if (!IsToken(rest))
      return Bad("\"token\" takes the seed's token as the board gave it, up to " + std::to_string(kMaxSeedToken) +
                 " letters, digits and dots");
    return Take(header.seedToken, rest, "seed's token");
  }
  if (first == "table") return ParseTableRow(rest, header);
  // The default kind is Other, and the header is left untouched.
  return {};
}

std::string FormatHeaderLines(const RecordingHeader& header) {
  std::string out;
  if (header.version) out += "version " + *header.version + "\n";
  if (header.theme) out += "theme " + *header.theme + "\n";
  if (header.played) out += "played " + *header.played + "\n";
  if (header.sheet) out += "sheet " + DigestHex(*header.sheet) + "\n";
  if (header.seedToken) out += "token " + *header.seedToken + "\n";
  // Quotes inside a name need no escape, as ParseTableRow strips only the outermost pair.
  for (const TableRow& row : header.table) out += "table " + std::to_string(row.score) + " \"" + row.name + "\"\n";
  return out;
}

std::string DigestHex(const SheetDigest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::optional<SheetDigest> ParseDigestHex(std::string_view hex) {
  SheetDigest digest;
  // With the length settled first, 2 * i + 1 below can't run past the text.
  if (hex.size() != 2 * digest.size()) return std::nullopt;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "a7" gives 10 << 4 | 7, which is 167.
    digest[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return digest;
}

}  // namespace poprange
