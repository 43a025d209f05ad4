// The verdict on a recording: replayed headless on a sheet, as fast as it
// goes, each frame held against the recording's checks, and judged by what
// it states (docs/replays.md). --verify and the board ask the same question
// with the recording's and the sheet's bytes; nothing here reads or writes a
// file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/script.hpp"

namespace poprange {

struct Verdict {
  bool consistent = false;
  std::optional<uint64_t> frame;  // where it went wrong, when that is a frame
  std::string reason;             // empty when consistent
  RecordingHeader header;
  std::optional<uint32_t> seed;
  std::optional<uint64_t> frames;  // frames played, once replayed
  std::optional<int16_t> score;
  std::optional<int> place;  // 1 to 10, 0 for none; unknown without the table
  // Keys typed in play that the game had not taken when its time was up:
  // they wait for the name entry, which starts with them.
  std::vector<int> keysWaiting;
};

// The sheet a recording is replayed on.
struct SheetToReplay {
  std::string theme;               // as ReadThemeName gives it; empty when nobody says
  std::span<const uint8_t> bytes;  // the whole sheet file (BMP or PNG); empty when there is none
  std::string name;                // how messages name the sheet: its file
  // When there are no bytes: the reason to give. Empty: the theme has no sheet.
  std::string absent;
};

// Asked every `everyFrames` frames of a replay whether it may go on: a
// reason to stop it there, or none. The board holds each replay to a CPU
// time this way; the ask is its own and allocates nothing.
struct ReplayLimit {
  uint64_t everyFrames = 256;
  std::string (*stop)(void* self) = nullptr;  // "" to go on
  void* self = nullptr;
};

// Replays a parsed recording on the sheet. Bounded as a recording is: it
// plays no further than its end (or its last frame named), refuses what no
// real game holds before playing, and allocates its one context. A replay
// the limit stops is refused at the frame it stopped at, with its reason.
Verdict VerifyScript(const Script& script, const SheetToReplay& sheet, const ReplayLimit& limit = {});

// The same from the recording's bytes, compressed or plain, up to 128 MB as
// the file; `name` names it in messages. The theme, when the sheet does not
// say, is the recording's.
Verdict VerifyRecordingBytes(std::string_view recording, std::string_view name, SheetToReplay sheet);

}  // namespace poprange
