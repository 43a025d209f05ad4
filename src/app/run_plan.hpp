// A run's plan, worked out once from the command line before anything
// starts: the data folder, the theme and its sheet's bytes and digest, the
// script the headless port plays, the seed and pace, the table's folders and
// the files the run writes. Play, --replay, --verify and --bench all start
// from one; nothing changes the options after they are parsed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/data_dir.hpp"
#include "app/options.hpp"
#include "platform/window_settings.hpp"
#include "script/script.hpp"
#include "startup/startup.hpp"

namespace poprange {

enum class RunKind : uint8_t { Play, Bench, Replay, Verify };

// The files a run writes besides the table and the games kept beside it.
struct RunOutputs {
  std::filesystem::path record, recordText, trace, screenshot;
  bool replace = false;  // --force: a recording may replace a file that is there
};

struct RunPlan {
  RunKind kind = RunKind::Play;
  DataDirChoice data;                    // where gfx/ and high/ are
  std::string dataGiven;                 // --data as given, for advice; empty when not given
  ThemeSheet sheet;                      // the theme's name, its sheet and the sheet's bytes
  std::optional<SheetDigest> digest;     // of the sheet's bytes, once read
  std::filesystem::path recording;       // the file --replay or --verify reads
  std::filesystem::path scriptFile;      // the file --script reads
  Script script;                         // what a headless port plays: the script, the recording, the bench's sweep
  std::optional<uint32_t> seed;          // none: seeded from the clock
  std::optional<std::string> seedToken;  // a board's token for the seed, for the recording's header
  int fps = kDefaultFps;                 // 0: unpaced
  bool headless = false;                 // the headless port, else the window's
  WindowSettings window;
  // When the game replayed was played, as its script says, for the
  // recording of the replay to say it again; empty when it does not say.
  std::string played;
  // The user's folder, once the port that knows it is made: the second
  // place for the table.
  std::filesystem::path userFolder;
  RunOutputs outputs;
};

// A plan, or why there is none: the script or recording cannot be read
// (status 2).
struct PlannedRun {
  RunPlan plan;
  std::string problem;  // empty when planned
  int status = 0;
};

// Reads the --script, --replay or --verify file the options name, then
// plans with it (PlanWith).
PlannedRun PlanRun(const Options& options);
// The plan with the script already read: a script or recording gives the
// seed (the recording's wins for --replay and --verify) and when it was
// played; a recording names the theme unless the command line does, and
// gives --replay its pace unless --fps does.
RunPlan PlanWith(const Options& options, Script script);

// The headless port's seconds a frame at the plan's pace.
double FrameStep(const RunPlan& plan);

// Empty when the plan's sheet, found, is the one its recording was played on
// (or the recording names none); else why not, to follow the recording's
// name: "was played on another sheet ...", "cannot be replayed: ...".
std::string SheetAgainstRecording(const RunPlan& plan);

}  // namespace poprange
