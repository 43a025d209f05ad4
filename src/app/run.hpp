// The program's run: start-up, the game, and what follows the game (the
// beep, the wait, the table), with the recording and trace around them.
#pragma once

#include <filesystem>

#include "app/options.hpp"
#include "game/context.hpp"
#include "scores/high_scores.hpp"
#include "startup/startup.hpp"

namespace poprange {

// --data, else the current folder when it has gfx/, else the installed data
// (ChooseDataDir).
std::filesystem::path ResolveDataDir(const Options& options);

// What start-up takes from the command line.
StartSettings StartSettingsFrom(const Options& options);

// How a run ended: its exit status, and whether the machine cut it short.
struct RunEnd {
  int status = 0;
  Flow flow = Flow::Go;
  int place = 0;  // the row the game took in the saved table (1 to 10), or 0
};

// The exit status for main: a run cut short by a script with no key left
// is 3 (and says so), one ended by the machine is 0.
int ExitStatus(const RunEnd& end);

// When the time is up: the beep, a wait for a key, then the table.
RunEnd EndOfGame(Context& ctx, const TableGame& game);

// Start-up, the game and the table. The context is the caller's so that
// tools and tests can look at it afterwards.
RunEnd RunProgram(const Options& options, Context& ctx);

}  // namespace poprange
