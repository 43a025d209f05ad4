// Where a recording goes as its journal is written: a copy in memory (so
// that a game that earns a place can be kept beside the table), --record-text
// as the game goes, into a temporary beside the file, and --record
// compressed once the run is over. Both files are put in place when the run
// ends, however it ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/replacement.hpp"
#include "script/journal.hpp"

namespace poprange {

// Room for the recording in memory, set aside before play: a game at 30
// frames a second takes about 140 KB, so this holds any game below some 800.
// A longer one grows it between frames, up to kMaxRecordingBytes.
inline constexpr std::size_t kRecordingRoom = 4 * 1024 * 1024;
// What one frame can write, at the most, many times over: kept free
// between frames, so no frame grows the copy.
inline constexpr std::size_t kFrameRoom = 64 * 1024;

class RecordingPlaces final : public JournalSink {
 public:
  // Opens the files asked for (an empty path: none); false with a message
  // naming the file when one cannot be written.
  bool Open(const std::filesystem::path& record, const std::filesystem::path& recordText, std::string& error);
  void Write(std::string_view text) override;
  // Between frames: keeps kFrameRoom free in the copy, growing it if need
  // be (within kMaxRecordingBytes).
  void KeepRoom();

  // The copy in memory; null once it outgrew kMaxRecordingBytes.
  const std::string* Copy() const { return overflowed_ ? nullptr : &copy_; }
  // The copy with `tail` after it, leaving the copy as it is; nothing when
  // it outgrew kMaxRecordingBytes.
  std::optional<std::string> CopyWith(std::string_view tail) const;

  // Writes the tail and puts the files in place; `fault`, when not empty,
  // says why the recording cannot stand, and the files are given up. False
  // with the first problem in error.
  bool Close(std::string_view tail, const std::string& fault, std::string& error);

 private:
  ReplacementFile record_, recordText_;
  std::string copy_;
  bool overflowed_ = false;
};

}  // namespace poprange
