// --record and --trace for one run of the program.
//
// The recording is a headless script (docs/headless.md, docs/replays.md)
// holding everything the run read that its seed does not decide: the seed,
// the clock reading the game started with, each frame's mouse reading (when
// it changed), its two clock readings and the keys pressed during it, and
// every key pressed once play was over, one "then" line each. It is written
// as the game goes, into a temporary beside the file, and put in place when
// the run ends, however it ends.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.hpp"
#include "platform/files.hpp"
#include "replay/trace.hpp"

namespace poprange {

class GameLog final : public FrameObserver, public InputObserver {
 public:
  explicit GameLog(Context& ctx);
  ~GameLog() override;  // takes itself off the context and the platform
  GameLog(const GameLog&) = delete;
  GameLog& operator=(const GameLog&) = delete;

  // Opens the recording and the trace (an empty path for none) and installs
  // the log; false with a message naming the file when one cannot be written.
  bool Open(const std::filesystem::path& record, const std::filesystem::path& trace, std::string& error);
  // Once the run is over: finishes both files and puts them in place.
  // cutShort: the run was ended from outside (a closed window), so the
  // replay ends where it did.
  bool Close(std::string& error, bool cutShort = false);

  void OnFrame(const Context& ctx, uint64_t frame) override;
  void OnKeyPressed(int code) override;
  void OnMouseRead(const MouseReading& reading) override;

 private:
  void Uninstall();
  // One script line built in line_ and written out; nothing allocates.
  void Begin(std::string_view text);
  void Add(std::string_view text);
  void AddNumber(uint64_t value);
  void AddReal(double value);
  void End();
  void KeyLine(uint64_t frame, int key);
  void ThenLine(int key);
  void StartLines();

  Context& ctx_;
  bool installed_ = false;
  std::unique_ptr<TraceWriter> trace_;

  ReplacementFile script_;
  std::array<char, 128> line_{};
  std::size_t lineUsed_ = 0;

  uint64_t framesBegun_ = 0;  // mouse readings: a frame begins with its own
  uint64_t framesDone_ = 0;
  MouseReading lastMouse_{};
  std::vector<int> keysBeforePlay_;
  std::vector<int> keysAfterPlay_;
};

}  // namespace poprange
