// The recording file: a headless script (docs/headless.md) kept compressed.
//
//   "poprange recording 2\n"   the magic line; 2 is the layout below (1 is read too)
//   4 bytes                    the script's length in bytes, little-endian
//   zlib stream                the script, packed (replay/line_packing.hpp)
//                              and deflated; nothing may follow it
//
// A valid script never starts with "poprange" (it is no keyword), so the
// magic line also tells a compressed recording from a plain one, which
// starts with a comment or a keyword and is read as it is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "script/script.hpp"

namespace poprange {

// The most a recording's script may hold, written or read: room for the
// longest game a replay plays (kMostFrames, 1,000,000 frames) at about 100
// bytes a frame, its clock line, mouse and buttons on every one. A game at
// 30 frames a second is about 140 KB; anything past this is refused before
// it fills memory.
inline constexpr std::size_t kMaxRecordingBytes = 128 * 1024 * 1024;
// The same, as it is said.
std::string RecordingLimitText();

enum class RecordingKind {
  Compressed,  // starts with the magic line (or as much of it as there is)
  Plain,       // a script: first a comment or a script keyword
  Other,
};

// Looks only at the start: blanks, then the first word.
RecordingKind SniffRecording(std::string_view start);

// The file's bytes for a script; nothing is checked about the script.
std::string CompressRecording(std::string_view script);

struct RecordingText {
  std::string script;  // empty on error
  std::string error;   // empty when read, else worded to follow the name
  bool compressed = false;
};

// The script held by a file's bytes, compressed or plain.
// `most`: the most its script may unpack to (a server takes less).
RecordingText DecodeRecording(std::string_view bytes, std::string_view name, std::size_t most = kMaxRecordingBytes);

// Writes the script compressed, beside the file first and renamed over it.
// Returns the message, or empty when written.
std::string WriteRecording(const std::filesystem::path& file, std::string_view script);

// The script a script's or recording's bytes hold, compressed or plain, or
// nothing and why not in problem, named by `name`: a broken stream, or the
// first bad line with its number. Anything not compressed is read as a
// plain script.
std::optional<Script> ParseRecording(std::string_view bytes, std::string_view name, std::string& problem);

// Reads a compressed or plain recording; refuses a file over the limit
// before reading it.
RecordingText ReadRecording(const std::filesystem::path& file);

}  // namespace poprange
