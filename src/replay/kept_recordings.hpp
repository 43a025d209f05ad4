// The recordings of the games in a theme's table, kept beside it:
// high/<THEME>/<place>.rec for places 1 to 10, moving down and dropping off
// with the table's rows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include "platform/table_rows.hpp"

namespace poprange {

inline constexpr int kKeptPlaces = static_cast<int>(kTableRows);

// scoresDir / theme: the folder of one theme's recordings.
std::filesystem::path KeptRecordingsFolder(const std::filesystem::path& scoresDir, std::string_view theme);
// folder / "<place>.rec"
std::filesystem::path KeptRecordingPath(const std::filesystem::path& folder, int place);

// The place (1 to 10) a new score takes in the table, or 0 for none: it
// must beat the tenth, and goes below the scores it only equals, as the
// table's own sort puts it.
int PlaceTaken(const std::array<int16_t, kTableRows>& scores, int16_t score);

// Keeps a new game's recording (its file's bytes) at place, 1 to 10: the
// recordings at place and below move down one, the tenth's is dropped.
// Places without a recording stay without one as they move. All or
// nothing: the new file is written first (beside, then renamed) and any
// move that fails is undone, so the folder is as it was unless every step
// went through. Makes a missing folder. Returns the message, or empty.
std::string KeepRecording(const std::filesystem::path& folder, int place, std::string_view bytes);

// The same with the file moves made by move (for tests that make one fail);
// move renames from over to as std::filesystem::rename does.
using MoveFile =
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)>;
std::string KeepRecording(const std::filesystem::path& folder, int place, std::string_view bytes, const MoveFile& move);

}  // namespace poprange
