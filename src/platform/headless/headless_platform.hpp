// A port with nothing but memory: input from a script, a virtual clock, and
// frames counted rather than shown. Its readings are the script's, played
// back (RecordedInput); its ticks move only when the host sleeps.
//
// The clock: it starts at the script's "clock" (default 36000, ten in the
// morning). Until the game starts, every reading moves it on by one PC timer
// tick (0.055 s) after it is taken, so the busy waits of the loading screen
// end. The game's start sets it to the script's "start", if any. From then on
// only frames move it: by "step" (default 1/fps) as each frame after the first
// begins, so one frame reads one time throughout. A
// frame that the script gives "at N clock" readings for gets those, in order,
// and the clock carries on from the last one given.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "script/script.hpp"

namespace poprange {

class HeadlessPlatform : public Platform, public RecordedInput {
 public:
  HeadlessPlatform();
  explicit HeadlessPlatform(Script script, double defaultStep = 1.0 / 30.0);

  // The machine.
  uint64_t Ticks() override { return ticks_; }
  void Sleep(uint64_t tick) override;
  double LocalSeconds() override { return now_; }
  void TakeEvents(EventSink&) override {}
  void Show(const Screen& screen) override;
  void Play(const Sound&) override { ++beeps_; }
  std::filesystem::path UserFolder() override;

  // The script's readings.
  MouseReading Mouse() override { return mouse_; }
  float Clock() override;
  void PlayBegins() override;
  void FrameBegins() override;
  void FrameShown(Keyboard& keys) override;
  Flow WaitKeys(Keyboard& keys) override;

  // Direct control, for tests.
  void SetMouse(MouseReading m) { mouse_ = m; }
  void SetClock(double seconds) { now_ = seconds; }
  void SetStep(double seconds) { step_ = seconds; }
  void AddThenKeys(std::vector<int> keys) { thenKeys_.push_back(std::move(keys)); }
  void AddThenText(const std::string& text);

  int Beeps() const { return beeps_; }
  // Every notice shown, in order ("" for none, "typing: ..." when typing).
  const std::vector<std::string>& Notices() const { return notices_; }
  uint64_t FramesShown() const { return framesShown_; }
  double Now() const { return now_; }
  // Set when a wait found no key left in the script.
  bool RanOutOfKeys() const { return ranOut_; }

  static constexpr double kTick = 0.055;

 private:
  void EnterFrame(uint64_t frame);
  void SelectFrameClock(uint64_t frame);

  Script script_;
  double now_ = 36000.0;
  double step_ = 1.0 / 30.0;
  uint64_t ticks_ = 0;
  MouseReading mouse_;
  uint64_t framesShown_ = 0;
  std::vector<std::string> notices_;
  std::string notice_;  // the last one noted
  bool typing_ = false;
  std::size_t nextMouse_ = 0, nextKeys_ = 0, nextClock_ = 0;
  const std::vector<double>* frameClock_ = nullptr;  // readings given for this frame
  std::size_t frameClockNext_ = 0;
  std::deque<std::vector<int>> thenKeys_;
  int beeps_ = 0;
  bool ranOut_ = false;
  bool stepPending_ = false;
  bool playing_ = false;
};

}  // namespace poprange
