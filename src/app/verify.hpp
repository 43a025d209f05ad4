// --verify: the verdict (verify/verify.hpp) on the recording the command
// line names, on the theme's sheet in the data folder, printed.
#pragma once

#include <string>

#include "app/options.hpp"
#include "app/run_plan.hpp"
#include "verify/verify.hpp"

namespace poprange {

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
