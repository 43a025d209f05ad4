// The journal of a run: what the machine's input path hands the game (the
// loading screen's clock readings, the start, each frame's mouse reading,
// clock readings and keys, the keys of each wait after play), written as
// script lines as each item passes (JournalWriter) and read back item by
// item by the port a replay runs on (JournalReader). One codec both ways, so
// that what is recorded and what is replayed cannot drift apart. A
// recording is this journal; a script written by hand is the same list with
// most of it left to the reader's rules: a clock that ticks on from the last
// reading given, a mouse that stays where it was last put.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mouse_reading.hpp"
#include "script/script.hpp"
#include "script/script_header.hpp"
#include "script/script_lines.hpp"

namespace poprange {

// Where the writer's lines go as they are made.
class JournalSink {
 public:
  virtual void Write(std::string_view text) = 0;

 protected:
  ~JournalSink() = default;
};

// A check line every this many frames (a second at the default pace), and
// one for the last frame.
inline constexpr uint64_t kCheckEvery = 30;

// Why a journal cannot hold the run it was given.
struct JournalFault {
  uint64_t frame = 0;
  std::string why;
};

class JournalWriter {
 public:
  // Clock readings a frame's line holds: the game's rules make two.
  static constexpr std::size_t kFrameClockRoom = 4;

  explicit JournalWriter(JournalSink& sink) : sink_(sink) {}

  // The first lines: the comment and the layout's version.
  void Begin(std::string_view comment);
  // What the recording states about the game, once start-up is over; the
  // seed when the run was given one (else the first loading reading is it).
  void Header(const RecordingHeader& header, std::optional<uint32_t> seed);

  // The items of the input path, as they pass. A clock reading is the
  // port's, seconds since midnight.
  void Play();
  void FrameBegin(uint64_t frame);
  void Mouse(const MouseReading& m);
  void Clock(double seconds, uint64_t times = 1);
  void Press(int key);
  void Take(std::optional<int> key);
  void FrameEnd(uint64_t frame);
  // Frame `frame`'s score and check, once it is over.
  void Checked(uint64_t frame, int16_t score, uint32_t crc);

  // The lines that end the journal as it stands: the last frame's check,
  // where and how the game ended (cutShort: ended from outside, so at the
  // frame under way), and the keys after play, one wait each.
  std::string Tail(bool cutShort) const;
  // The first frame that read more than the journal holds, if any.
  const std::optional<JournalFault>& Fault() const { return fault_; }

 private:
  void Write(std::string_view line) { sink_.Write(line); }
  void StartLines();

  JournalSink& sink_;
  ScriptLines lines_;
  std::optional<uint32_t> seed_;
  std::vector<ScriptReading> loading_;  // until frame 0, which writes them
  bool playing_ = false;
  double lastReading_ = 0;
  uint64_t framesBegun_ = 0, framesDone_ = 0;
  MouseReading lastMouse_{};
  std::array<double, kFrameClockRoom> frameClock_{};
  std::size_t frameClocks_ = 0;
  std::vector<int> keysBeforePlay_, keysAfterPlay_;
  bool lastTakeEscape_ = false;
  uint64_t lastChecked_ = UINT64_MAX;  // the frame of the last check line
  int16_t lastScore_ = 0;
  uint32_t lastCrc_ = 0;
  std::optional<JournalFault> fault_;
};

// The journal read back, item by item, as the port is asked for it. Until
// the game starts the clock gives the loading readings in order, then ticks
// on by one PC timer tick (0.055 s) after each reading, so the busy waits of
// the loading screen end. The start sets it to the start reading, if any.
// From then on only frames move it: by the step (default 1/fps) as each
// frame after the first begins, so one frame reads one time throughout; a
// frame with readings given gets those, in order, and the clock carries on
// from the last one given.
class JournalReader {
 public:
  explicit JournalReader(Script script, double defaultStep = 1.0 / 30.0);

  float Clock();
  // Up to `most` more readings that answer what the last one did, taken at
  // once; how many.
  uint64_t TakeRepeats(uint64_t most);
  void Play();
  // A frame of play begins.
  void FrameBegin();
  // A frame has been shown: its keys, pressed before its key poll, into keys.
  void FrameShown(std::vector<int>& keys);
  MouseReading Mouse() const { return mouse_; }
  // The keys of the next wait after play; nothing when none is left.
  std::optional<std::vector<int>> NextWait();

  // Direct control, for tests.
  void SetMouse(MouseReading m) { mouse_ = m; }
  void SetClock(double seconds) { now_ = seconds; }
  void SetStep(double seconds) { step_ = seconds; }
  void AddWait(std::vector<int> keys) { waits_.push_back(std::move(keys)); }

  uint64_t FramesShown() const { return framesShown_; }
  double Now() const { return now_; }

  static constexpr double kTick = 0.055;

 private:
  void EnterFrame(uint64_t frame);
  void SelectFrameClock(uint64_t frame);

  Script script_;
  double now_ = 36000.0;
  double step_ = 1.0 / 30.0;
  MouseReading mouse_;
  uint64_t framesShown_ = 0;
  std::size_t nextMouse_ = 0, nextKeys_ = 0, nextClock_ = 0;
  std::size_t nextLoading_ = 0;
  uint32_t loadingTaken_ = 0;           // of the reading at nextLoading_
  std::span<const double> frameClock_;  // readings given for this frame
  std::size_t frameClockNext_ = 0;
  std::deque<std::vector<int>> waits_;
  bool stepPending_ = false;
  bool playing_ = false;
};

}  // namespace poprange
