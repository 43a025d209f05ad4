// What the program states in a game's recording, and the recording kept
// beside the table when the game earns a place.
#pragma once

#include <cstdint>
#include <filesystem>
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

// A score a page owed when it went before its save (the browser quit at
// the wait after the game or during the name), put into its theme's table
// as the save would have put it, with the name typed so far and the game's
// recording (compressed) at its row; nothing when the table holds that game
// already (the page's own save, or another start of the page, got there
// first). Empty, or why the table cannot take it.
std::string SettleOwedScore(const std::filesystem::path& dataDir, const std::filesystem::path& userFolder,
                            const std::string& theme, int16_t score, const std::string& name,
                            const std::string& recording);

}  // namespace poprange
