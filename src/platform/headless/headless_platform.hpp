// A port with nothing but memory: input read from a journal (a recording
// or a script, script/journal.hpp), a virtual clock, and frames counted
// rather than shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/user_folder.hpp"
#include "platform/platform.hpp"
#include "script/journal.hpp"
#include "script/script.hpp"

namespace poprange {

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform();
  explicit HeadlessPlatform(Script script, double defaultStep = 1.0 / 30.0);

  void PresentFrame(const Picture& frame) override;
  void ShowText(const Picture&) override {}
  Flow PollInput(Keyboard& keys) override;
  Flow WaitInput(Keyboard& keys) override;
  MouseReading ReadPointer() override { return journal_.Mouse(); }
  float Clock() override { return journal_.Clock(); }
  uint64_t TakeRepeatedReadings(uint64_t most) override { return pending_.empty() ? journal_.TakeRepeats(most) : 0; }
  void Beep() override { ++beeps_; }
  std::filesystem::path UserFolder() override { return PerUserFolder(); }
  void ShowNotice(const Notice& notice) override {
    notices_.push_back((notice.typing ? "typing: " : "") + std::string(notice.text));
  }
  void BeginPlay() override { journal_.Play(); }
  void BeginFrame() override { journal_.FrameBegin(); }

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
  std::vector<int> pending_;  // keys of the frame just shown, for the next poll
  std::vector<std::string> notices_;
  int beeps_ = 0;
  bool ranOut_ = false;
};

}  // namespace poprange
