// A trace of a game: one JSON object a line, a header and then one object per
// frame of play with what the frame read and what the game held after it.
// Format in docs/replays.md. Lines are built in a fixed buffer, so tracing
// allocates nothing during play.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/replacement.hpp"
#include "game/context.hpp"

namespace poprange {

inline constexpr int kTraceFormat = 1;

// CRC-32 (zlib's) of the 64,000 pixel bytes of a full-screen picture.
uint32_t PictureCrc(const ScreenImage& picture);
// offScreen's, as the put of this frame worked it out when it was asked to
// (Context::shownCrc), else hashed.
uint32_t ScreenCrc(const Context& ctx);

// Formats trace lines; the views stay valid until the next call.
class TraceFormatter {
 public:
  // {"trace":1,"version":...,"theme":...,"seed":...,"startTime":...}; a
  // startTime below 0 is written as null (a run that never began its game).
  std::string_view Header(const Context& ctx, double startTime);
  std::string_view Frame(const Context& ctx, uint64_t frame);

 private:
  uint32_t BackdropCrc(const Context& ctx);
  void Put(std::string_view text);
  void Put(char c);
  void Int(long long value);
  void Real(double value);
  void Key(const char* name);  // ,"name": (no comma before the first)
  std::string_view Finish();

  // Room for full tables of targets and sparks with every number at its widest.
  std::array<char, 24576> buffer_{};
  std::size_t used_ = 0;
  bool first_ = true;
  // The backdrop as its CRC was last worked out, and the marks counted then:
  // only the rows marks have changed since are hashed again, their change
  // folded into the CRC kept. Set aside before play.
  std::vector<uint8_t> backdropSeen_ = std::vector<uint8_t>(kScreenPixels);
  uint32_t backdropCrc_ = 0;
  uint32_t marksSeen_ = 0;
  bool backdropKnown_ = false;
};

// Writes a trace file: a temporary beside the target while the game runs,
// renamed over it when the run ends. The lines come from a TraceFormatter
// whose frame lines the recording's check takes too.
class TraceWriter {
 public:
  TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // False with a message naming the file when it cannot be written.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool HeaderWritten() const { return headerWritten_; }
  void Header(std::string_view line);
  // A frame's line, once the header is written.
  void Add(std::string_view line) { file_.Write(line); }
  // Writes `header` if none was written, then puts the file in place.
  bool Close(std::string_view header, std::string& error);

 private:
  ReplacementFile file_;
  bool headerWritten_ = false;
};

}  // namespace poprange
