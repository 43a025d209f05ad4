// What a recording states about the game it holds, as script lines at its
// head:
//
//   version 1.0.0               the version of the game that recorded it
//   theme RANGE                 the theme played
//   played 2026-12-20T14:05:09  the local date and time the game started
//   sheet <64 hex>              the SHA-256 of the theme's sheet file
//   token SEED.GIVEN.MAC        the token of the seed a board gave for the
//                               game (docs/board.md, Seeds)
//   table SCORE "NAME"          ten lines: the table as it was before the
//                               game, best first
//
// Each may be left out, as in every recording made before they were
// written: then nothing is known of it, and nothing is checked. The check
// and end lines among the frames are the script's own (script.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "facts/table_rows.hpp"

namespace poprange {

// The SHA-256 of a file, as replay/sha256.hpp computes it.
using SheetDigest = std::array<uint8_t, 32>;

struct TableRow {
  int16_t score = 0;
  std::string name;
  bool operator==(const TableRow&) const = default;
};

struct RecordingHeader {
  std::optional<std::string> version;
  std::optional<std::string> theme;
  std::optional<std::string> played;  // YYYY-MM-DDTHH:MM:SS
  std::optional<SheetDigest> sheet;
  std::optional<std::string> seedToken;
  std::vector<TableRow> table;  // none, or all ten rows
};

// The longest name a theme may have: its table, "NAME.dat", and the
// temporary written beside it must fit the 255 bytes a file name may take.
inline constexpr std::size_t kMaxThemeName = 200;

// A board's token is two whole numbers and a 64-digit MAC; this leaves room.
inline constexpr std::size_t kMaxSeedToken = 120;

// Why a name cannot be a theme's (too long, a control character, "." or
// ".."), or empty when it can. Start-up and recordings hold to the same.
std::string ThemeNameProblem(std::string_view name);

struct HeaderLineResult {
  enum class Kind {
    Other,  // not a header line: the script's other words are read as before
    Read,   // taken into the header
    Bad,    // a header line, but message says what is wrong with it
  };
  Kind kind = Kind::Other;
  std::string message;
};

// One script line, blanks around it already cut, as the script parser
// hands its lines on. A second line of the same word is bad, and so is an
// eleventh table row.
HeaderLineResult ParseHeaderLine(std::string_view line, RecordingHeader& header);

// Splits off s's first word, up to a blank (space or tab), and the blanks
// after it; what is left stays in s. Script and header lines alike.
std::string_view SplitWord(std::string_view& s);

// The lines for what header states, each ended by "\n"; "" for nothing.
std::string FormatHeaderLines(const RecordingHeader& header);

// 64 lower-case hex digits, and back (either case).
std::string DigestHex(const SheetDigest& digest);
std::optional<SheetDigest> ParseDigestHex(std::string_view hex);

}  // namespace poprange
