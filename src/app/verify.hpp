// --verify: a recording replayed headless as fast as it goes, and judged by
// what it states: its sheet, its checks and its end (docs/replays.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "app/run_plan.hpp"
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
};

// Replays the plan's recording on the plan's sheet.
Verdict VerifyRecording(const RunPlan& plan);

// The answer in one line, or as one JSON object; each ends with "\n".
std::string VerdictLine(const std::string& file, const Verdict& verdict);
std::string VerdictJson(const std::string& file, const Verdict& verdict);

// The whole command: judges the planned recording and prints the answer. 0
// when it plays consistently, else 1 (also for a file that cannot be read as
// one).
int RunVerify(const Options& options, const PlannedRun& planned);

}  // namespace poprange
