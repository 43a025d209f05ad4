// A port with nothing but memory: input read from a journal (a recording
// or a script, script/journal.hpp) and played back (RecordedInput), a
// virtual clock, and frames counted rather than shown. Its ticks move only
// when the host sleeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "script/journal.hpp"
#include "script/script.hpp"

namespace poprange {

class HeadlessPlatform : public Platform, public RecordedInput {
 public:
  HeadlessPlatform();
  explicit HeadlessPlatform(Script script, double defaultStep = 1.0 / 30.0);

  // The machine.
  uint64_t Ticks() override { return ticks_; }
  void Sleep(uint64_t tick) override {
    if (tick > ticks_) ticks_ = tick;
  }
  double LocalSeconds() override { return journal_.Now(); }
  void TakeEvents(EventSink&) override {}
  void Show(const Screen& screen) override;
  void Play(const Sound&) override { ++beeps_; }
  std::filesystem::path UserFolder() override;

  // The journal's readings.
  MouseReading Mouse() override { return journal_.Mouse(); }
  float Clock() override { return journal_.Clock(); }
  void PlayBegins() override { journal_.Play(); }
  void FrameBegins() override { journal_.FrameBegin(); }
  void FrameShown(Keyboard& keys) override;
  Flow WaitKeys(Keyboard& keys) override;
  uint64_t TakeRepeatedReadings(uint64_t most) override { return journal_.TakeRepeats(most); }

  // Direct control, for tests.
  void SetMouse(MouseReading m) { journal_.SetMouse(m); }
  void SetClock(double seconds) { journal_.SetClock(seconds); }
  void SetStep(double seconds) { journal_.SetStep(seconds); }
  void AddThenKeys(std::vector<int> keys) { journal_.AddWait(std::move(keys)); }
  void AddThenText(const std::string& text) { journal_.AddWait(std::vector<int>(text.begin(), text.end())); }

  int Beeps() const { return beeps_; }
  // Every notice shown, in order ("" for none, "typing: ..." when typing).
  const std::vector<std::string>& Notices() const { return notices_; }
  uint64_t FramesShown() const { return journal_.FramesShown(); }
  double Now() const { return journal_.Now(); }
  // Set when a wait found no key left in the script.
  bool RanOutOfKeys() const { return ranOut_; }

  static constexpr double kTick = JournalReader::kTick;

 private:
  JournalReader journal_;
  uint64_t ticks_ = 0;
  std::vector<int> pending_;  // keys of the frame just shown
  std::vector<std::string> notices_;
  std::string notice_;  // the last one noted
  bool typing_ = false;
  int beeps_ = 0;
  bool ranOut_ = false;
};

}  // namespace poprange
