// A port with nothing but memory: input from a script, a virtual clock, and
// frames counted rather than shown.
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
#include <string>
#include <vector>

#include "files/user_folder.hpp"
#include "platform/platform.hpp"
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
  MouseReading ReadPointer() override;
  float Clock() override;
  void Beep() override { ++beeps_; }
  std::filesystem::path UserFolder() override { return PerUserFolder(); }
  void ShowNotice(const Notice& notice) override {
    notices_.push_back((notice.typing ? "typing: " : "") + std::string(notice.text));
  }
  void BeginPlay() override;
  void BeginFrame() override;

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
  MouseReading mouse_;
  uint64_t framesShown_ = 0;
  std::vector<int> pending_;  // keys of the frame just shown, for the next poll
  std::vector<std::string> notices_;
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
