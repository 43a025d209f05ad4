// The files a run writes beside the table (--record, --record-text, --trace,
// --screenshot),
// checked before anything starts: a recording that could not be written
// after a whole game, or one written over the score table, is a game lost.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_plan.hpp"

namespace poprange {

// A file of the game's own that no output may be: the sheet, a score table.
struct GameFile {
  std::filesystem::path path;
  std::string what;  // "the theme's sheet", "the score table"
};

// The complaint about the first output of the plan that cannot be written
// where it is named, names a file of the game or another output of the same
// run, or is a screenshot not named .png; empty when all can be written.
std::string CheckOutputs(const RunPlan& plan);

// The files of the game the run would touch: the theme's sheet, and its score
// table and the games kept beside it, in the data folder and, once known, in
// the user's folder; and the recording --replay reads.
std::vector<GameFile> GameFilesOf(const RunPlan& plan);

// Whether a and b are the same file, however spelt (links and "..").
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace poprange
