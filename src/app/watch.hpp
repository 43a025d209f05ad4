// --replay: a recording watched in the window at its own pace. The
// recording is read and checked against the sheet before any window opens;
// the table at the end is the one it recorded, shown and never saved.
#pragma once

#include <memory>
#include <optional>

#include "app/options.hpp"
#include "app/run.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/watch/watch_platform.hpp"
#include "script/script.hpp"

namespace poprange {

// The frames a second the recording was played at, from its clock readings.
int RecordedPace(const Script& script);

// Reads the recording and checks it against the theme's sheet, saying on
// standard error why not, with status set (2 for a file that is no
// recording, 1 for a missing or another sheet). Sets what the run takes from
// the recording in options: the theme, the seed and (unless --fps) the pace.
std::optional<Script> PrepareReplay(Options& options, int& status);

class Replay {
 public:
  Replay(Platform& window, const Script& script);
  // Start-up, the game and the table, then the last picture held.
  int Run(const Options& options);
  const Context& Game() const { return *ctx_; }
  const WatchPlatform& Watch() const { return watch_; }

 private:
  HighScoreTable table_;
  bool tableKnown_ = false;
  HeadlessPlatform recording_;
  WatchPlatform watch_;
  std::unique_ptr<Context> ctx_;
};

}  // namespace poprange
