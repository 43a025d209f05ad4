// What a recording states about where it was played, as script lines at
// its head:
//
//   version 1.0.0      the version of the game that recorded it
//   sheet <64 hex>     the SHA-256 of the theme's sheet file it was played on
//
// Each may be left out, as in every recording made before they were
// written: then nothing is known of it, and nothing is checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "replay/sha256.hpp"

namespace poprange {

struct RecordingHeader {
  std::optional<std::string> version;
  std::optional<Sha256Digest> sheet;
};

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
// hands its lines on. A second line of the same word is bad.
HeaderLineResult ParseHeaderLine(std::string_view line, RecordingHeader& header);

// The header lines of a whole script, leaving all its other lines alone.
struct HeaderParse {
  RecordingHeader header;
  int errorLine = 0;  // from 1; 0 when every header line was read
  std::string message;
};
HeaderParse ReadRecordingHeader(std::string_view script);

// The lines for what header states, each ended by "\n"; "" for nothing.
std::string FormatHeaderLines(const RecordingHeader& header);

// Empty when a recording with this header may be replayed on a sheet with
// this digest (also when it does not say), else why not.
std::string SheetMismatch(const RecordingHeader& header, const Sha256Digest& sheet);

}  // namespace poprange
