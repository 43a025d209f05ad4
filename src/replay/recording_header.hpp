// What a recording's header means for a replay (the lines themselves are the
// script's: script/script_header.hpp).
#pragma once

#include <string>
#include <string_view>

#include "replay/sha256.hpp"
#include "script/script_header.hpp"

namespace poprange {

// Empty when a recording with this header may be replayed on the sheet file
// sheetName with this digest (also when it does not say), else why not,
// worded to follow the recording's name.
std::string SheetMismatch(const RecordingHeader& header, const Sha256Digest& sheet, std::string_view sheetName);

}  // namespace poprange
