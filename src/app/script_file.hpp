// Reading a headless script or a recording, plain or compressed, for
// --script, --replay and --verify.
#pragma once

#include <optional>
#include <string>

#include "script/script.hpp"

namespace poprange {

// The script in the file, or nullopt and why not in problem: the file
// cannot be read, is no recording, or has a bad line (with its number).
// what names the file in the messages: "script" or "recording".
std::optional<Script> LoadScript(const std::filesystem::path& file, std::string& problem,
                                 const std::string& what = "script");

}  // namespace poprange
