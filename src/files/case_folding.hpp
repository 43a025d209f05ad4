// Names matched as DOS matched them: without regard to the case of A-Z.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace poprange {

// A-Z in place of a-z, and the same for a text; nothing else changes.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);

// Whether two names differ at most in the case of A-Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// dir/name as it is spelt on the disk, matched without regard to the case of
// A-Z, as DOS matched names: an exact match first, else the first entry that
// differs only in case, else dir/name as given (which may not exist).
std::filesystem::path EntryIgnoringCase(const std::filesystem::path& dir, std::string_view name);

}  // namespace poprange
