// The table's file: 20 text lines ended by CR LF, name and score alternating,
// best first. Reading takes a name field and an integer field in turn, as the
// game always has; writing gives back what reading takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/disk.hpp"
#include "scores/score_table.hpp"

namespace poprange {

// Ten entries take a few hundred bytes; anything far bigger is not a table,
// and is refused before it is read.
inline constexpr std::uintmax_t kMaxScoreFileBytes = 64 * 1024;
// The longest name a save writes: ten of them, each with its quotes, its
// score ("-32768 ") and two line ends, stay within kMaxScoreFileBytes, so
// that whatever the table read held, what is saved reads back. Nobody
// types more than a row; only a file made by hand comes near it.
inline constexpr std::size_t kMaxNameBytes = 6500;
static_assert(kTableRows * (kMaxNameBytes + 2 + 2 + 7 + 2) <= kMaxScoreFileBytes);

// Ten times "XXXXXXXX" and 0.
HighScoreTable DefaultScoreTable();

// Where reading stopped and why, e.g. "line 7 is not a score".
struct TableTextError {
  int line = 0;  // from 1
  std::string problem;
};

struct TableParse {
  HighScoreTable table;
  std::optional<TableTextError> error;
};

// Name field: blanks skipped, then to the first comma or line end with the
// trailing blanks cut, or from a double quote to the next one. Integer field:
// blanks skipped, then up to a blank, comma or line end, read as its leading
// sign and digits (0 when it starts with none), then the blanks and one comma
// or line end after it. Line ends are CR LF, LF or CR.
// Whatever follows the twentieth field is ignored; control bytes in the
// fields, too few fields and scores outside int16_t are errors.
TableParse ParseScoreTable(std::string_view bytes);

// The file's bytes. A name that would not read back as itself (a comma, a
// blank at either end) is put in double quotes; if such a name holds a
// double quote too, that quote becomes an apostrophe, since a quoted field
// cannot hold one. A name longer than kMaxNameBytes is written cut to its
// first kMaxNameBytes bytes.
std::string FormatScoreTable(const HighScoreTable& table);

struct TableLoad {
  enum class Kind {
    Table,    // read whole
    Missing,  // no file, or an empty one: the default table belongs there
    Broken,   // message says why; the file is left as it was
  };
  Kind kind = Kind::Missing;
  HighScoreTable table;
  std::string message;
  std::optional<FileStamp> stamp;  // the file's, taken before it was read, when read whole
};

TableLoad LoadScoreFile(const std::filesystem::path& file);

// A table the player has made read-only is kept as it is, although the
// rename could replace it (and root could write through the mode anyway):
// true for a regular file without write permission, or one this user
// cannot open for writing.
bool TableIsReadOnly(const std::filesystem::path& file);

// Writes the table beside the file and renames it over, so a failure leaves
// the old file whole; in a folder that takes no new files, a table that may
// be written is written in place, in one write. Returns the message, or
// empty when saved.
std::string SaveScoreFile(const std::filesystem::path& file, const HighScoreTable& table);

}  // namespace poprange
