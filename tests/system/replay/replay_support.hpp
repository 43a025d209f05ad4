// Whole games for the replay tests: run in-process on the headless platform,
// with their trace, recording and last picture at hand.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/recording_file.hpp"
#include "test_support.hpp"

namespace poprange::replaytest {

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(testing::ReadText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct GameRun {
  int status = -1;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Context> ctx;

  // CRC-32 of the last picture as a screenshot would hold it (8-bit RGB).
  uint32_t PictureCrc() const {
    const Picture shown = ctx->machine.display.Shown();
    std::string rgb(static_cast<std::size_t>(shown.width * shown.height) * 3, '\0');
    PictureRgb(shown, reinterpret_cast<uint8_t*>(rgb.data()));
    return Crc(rgb);
  }
};

// Plays the script as `poprange --headless --script` would: its seed, the
// default 30 frames a second, and the trace and recording options given
// (recordText for --record-text, record for the compressed --record).
inline GameRun PlayScript(const std::filesystem::path& dataDir, const std::string& theme, const std::string& text,
                          const std::string& trace = {}, const std::string& recordText = {},
                          const std::string& record = {}) {
  GameRun run;
  // A compressed recording plays as the script it holds.
  const bool compressed = SniffRecording(text) == RecordingKind::Compressed;
  const ScriptParse parse = ParseScript(compressed ? DecodeRecording(text, "the recording").script : text);
  if (parse.error) return run;
  Options options;
  options.dataDir = dataDir.string();
  options.themeWords = theme;
  options.trace = trace;
  options.recordText = recordText;
  options.record = record;
  run.platform = std::make_unique<HeadlessPlatform>(parse.script);
  run.ctx = std::make_unique<Context>(*run.platform);
  run.status = ExitStatus(RunToEnd(run.ctx->machine, RunProgram(PlanWith(options, parse.script), *run.ctx)));
  return run;
}

}  // namespace poprange::replaytest
