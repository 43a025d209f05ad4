// --replay: a recording watched in the window at its own pace. The
// recording is read and checked against the sheet before any window opens;
// the table at the end is the one it recorded, shown and never saved.
#pragma once

#include <memory>

#include "app/run.hpp"
#include "app/run_plan.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/watch/watch_platform.hpp"

namespace poprange {

// Whether the planned recording can be replayed: it names its theme, and the
// theme's sheet is there and is the one it was played on. Says on standard
// error why not and returns the exit status (2 for a recording that does not
// name its theme, 1 for a missing or another sheet); 0 when it can.
int CheckReplay(const RunPlan& plan);

class Replay {
 public:
  // The plan is the caller's and outlives the replay.
  Replay(Platform& window, const RunPlan& plan);
  // Start-up, the game and the table, then the last picture held.
  int Run();
  // The same for a host of its own: the replay, then EndSeen at each turn
  // until it says the viewer is done.
  Task<RunEnd> Play();
  bool EndSeen() { return watch_.EndSeen(); }
  Context& Game() { return *ctx_; }
  const Context& Game() const { return *ctx_; }
  const WatchPlatform& Watch() const { return watch_; }

  // At the end the window looks for the viewer's key this often.
  static constexpr uint64_t kEndLook = 50000;

 private:
  const RunPlan& plan_;
  Platform& window_;
  HeadlessPlatform recording_;
  WatchPlatform watch_;
  std::unique_ptr<Context> ctx_;
};

}  // namespace poprange
