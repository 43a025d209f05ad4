// What the program states in a game's recording, and the recording kept
// beside the table when the game earns a place.
#pragma once

#include <optional>
#include <string>

#include "app/run_plan.hpp"
#include "game/context.hpp"
#include "replay/record.hpp"
#include "scores/score_table.hpp"
#include "script/script_header.hpp"

namespace poprange {

// The local date and time now, 2026-12-20T14:05:09.
std::string LocalDateTime();

// The header of the game about to be played: this version, the theme, when
// (as a replayed script says, else now in a window), the sheet's SHA-256 and
// the table.
RecordingHeader HeaderFor(const RunPlan& plan, const Context& ctx, const HighScoreTable& table);

HighScoreTable TableOf(const RecordingHeader& header);

// The recording to keep beside the table, compressed, as it stands once the
// name is entered; nothing (and a note on standard error) when it outgrew
// the room set aside for it.
std::optional<std::string> KeptRecording(GameLog& log);

}  // namespace poprange
