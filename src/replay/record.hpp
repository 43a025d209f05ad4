// The recording, the trace and the checks of one run of the program: the
// hook on the machine's input path (machine/input_path.hpp).
//
// The recording is a headless script (docs/headless.md, docs/replays.md)
// holding everything the run read that its seed does not decide: the seed,
// the clock reading the game started with, each frame's mouse reading (when
// it changed), its two clock readings and the keys pressed during it, and
// every key pressed once play was over, one "then" line each. Its header
// says where the game was played, and check lines and an end line say what
// the game made of its inputs. It is made in memory during every game (so
// that a game that earns a place can be kept beside the table), and written
// to the files asked for: --record-text as the game goes, into a temporary
// beside the file; --record compressed, once the run is over. Both are put
// in place when the run ends, however it ends.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/replacement.hpp"
#include "game/context.hpp"
#include "replay/game_check.hpp"
#include "replay/trace.hpp"
#include "script/script.hpp"
#include "script/script_header.hpp"
#include "script/script_lines.hpp"

namespace poprange {

// Room for the recording in memory, set aside before play: a game at 30
// frames a second takes about 140 KB, so this holds any game below some 800.
inline constexpr std::size_t kRecordingRoom = 4 * 1024 * 1024;

struct LogFiles {
  std::filesystem::path record;      // compressed; empty for none
  std::filesystem::path recordText;  // the plain script; empty for none
  std::filesystem::path trace;       // empty for none
};

// Where a replay first played otherwise than its recording says.
struct CheckFault {
  uint64_t frame = 0;
  std::string why;
};

class GameLog final : public InputHook {
 public:
  explicit GameLog(Context& ctx);
  ~GameLog();  // takes itself off the machine
  GameLog(const GameLog&) = delete;
  GameLog& operator=(const GameLog&) = delete;

  // Opens the files asked for and installs the log; false with a message
  // naming the file when one cannot be written.
  bool Open(const LogFiles& files, std::string& error);
  // Start-up is over and the game is about to begin: what the recording
  // states about it.
  void BeforePlay(const RecordingHeader& header);
  // A replay: each frame is held against the check a recording has for it.
  void Follow(const std::vector<ScriptCheck>& checks) { follow_ = &checks; }
  // The first frame that differed from what Follow was given.
  const std::optional<CheckFault>& Fault() const { return fault_; }
  // Once the run is over: finishes the files and puts them in place.
  // cutShort: the run was ended from outside (a closed window), so the
  // replay ends where it did.
  bool Close(std::string& error, bool cutShort = false);
  // The whole recording once closed; null when it outgrew kRecordingRoom.
  const std::string* Recording() const { return overflowed_ ? nullptr : &text_; }
  // Before Close: the recording as Close would end it now, keys after play
  // so far included; nothing when it outgrew kRecordingRoom.
  std::optional<std::string> RecordingSoFar();

  void OnInput(const Input& input) override;

 private:
  void Uninstall();
  void Write(std::string_view text);
  void FrameBegins(uint64_t frame);
  void MouseRead(const MouseReading& m);
  void KeyPressed(int code);
  void FrameEnds(uint64_t frame);
  void Compare(uint64_t frame, uint32_t crc);
  void CheckLine(uint64_t frame, int16_t score, uint32_t crc);
  void StartLines();
  void EndLines(bool cutShort);

  Context& ctx_;
  bool installed_ = false;
  std::unique_ptr<TraceWriter> trace_;

  ReplacementFile record_, recordText_;
  std::string text_;  // the recording so far
  bool overflowed_ = false;
  ScriptLines lines_;
  bool sofar_ = false;  // RecordingSoFar's lines stay out of the files

  uint64_t framesBegun_ = 0;
  uint64_t framesDone_ = 0;
  MouseReading lastMouse_{};
  std::vector<int> keysBeforePlay_;
  std::vector<int> keysAfterPlay_;

  std::unique_ptr<GameCheck> check_;
  uint64_t lastChecked_ = UINT64_MAX;  // the frame of the last check line
  int16_t lastScore_ = 0;
  bool lastKeyEscape_ = false;

  const std::vector<ScriptCheck>* follow_ = nullptr;
  std::size_t nextFollowed_ = 0;
  std::optional<CheckFault> fault_;
};

}  // namespace poprange
