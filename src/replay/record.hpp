// The hook on the machine's input path (machine/input_path.hpp) for one run
// of the program: it hands each item to the recorder, the journal
// (script/journal.hpp) written into its places (replay/recording_places.hpp);
// and at the end of each frame to the trace (replay/trace.hpp) and to the
// check, whose lines the journal carries and which a replay holds against
// the recording it follows (replay/game_check.hpp).
//
// The recording is a headless script (docs/headless.md, docs/replays.md)
// holding everything the run read that its seed does not decide. Its header
// says where the game was played, and check lines and an end line say what
// the game made of its inputs. It is made in memory during every game, and
// written to the files asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/context.hpp"
#include "replay/game_check.hpp"
#include "replay/recording_places.hpp"
#include "replay/trace.hpp"
#include "script/journal.hpp"
#include "script/script.hpp"
#include "script/script_header.hpp"

namespace poprange {

struct LogFiles {
  std::filesystem::path record;      // compressed; empty for none
  std::filesystem::path recordText;  // the plain script; empty for none
  std::filesystem::path trace;       // empty for none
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
  // states about it, and the seed the run was given (none: it came from the
  // clock, whose reading the journal holds).
  void BeforePlay(const RecordingHeader& header, std::optional<uint32_t> seed);
  // A replay: each frame is held against the check a recording has for it.
  void Follow(const std::vector<ScriptCheck>& checks) { checker_.emplace(checks); }
  // The first frame that differed from what Follow was given.
  const std::optional<CheckFault>& Fault() const;
  // Once the run is over: finishes the files and puts them in place.
  // cutShort: the run was ended from outside (a closed window), so the
  // replay ends where it did. False, with the message, when a file could not
  // be written or the game was more than a recording holds.
  bool Close(std::string& error, bool cutShort = false);
  // The whole recording once closed; null when it outgrew kMaxRecordingBytes or
  // cannot stand.
  const std::string* Recording() const;
  // Before Close: the recording as Close would end it now, keys after play
  // so far included; nothing when Recording would give nothing.
  std::optional<std::string> RecordingSoFar() const;
  // Why RecordingSoFar gives nothing, to follow "the game's recording ".
  std::string WhyNone() const;

  void OnInput(const Input& input) override;

 private:
  void Uninstall();
  void FrameEnds(uint64_t frame);

  Context& ctx_;
  bool installed_ = false;
  std::unique_ptr<TraceWriter> trace_;
  RecordingPlaces places_;
  JournalWriter journal_{places_};
  // The frame lines, made once for the trace and the check alike.
  std::unique_ptr<TraceFormatter> format_;
  GameCheck check_;
  std::optional<GameChecker> checker_;
};

}  // namespace poprange
