// Watching a recording: a port made of two ports, through the contract
// alone. The game's input and clock come from the recording (a headless
// port over its script); the picture, the sound and the viewer's keys come
// from the window. The viewer's keys never reach the game: Space pauses,
// the right arrow doubles the speed (up to 8x), the left arrow halves it
// (down to 1/8x), Escape stops. Faster than 1x the window skips frames
// (every frame still plays); slower, it shows each one longer. The window's
// notice says the speed, and at the end that a key or click closes it.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace poprange {

class WatchPlatform final : public Platform {
 public:
  WatchPlatform(Platform& window, Platform& recording);

  void PresentFrame(const Picture& frame) override;
  void WaitFrame() override;
  void ShowText(const Picture& screen) override;
  Flow PollInput(Keyboard& keys) override;
  Flow WaitInput(Keyboard& keys) override;
  MouseReading ReadPointer() override { return recording_.ReadPointer(); }
  float Clock() override { return recording_.Clock(); }
  // The loading screen's waits read the clock millions of times: taken a
  // reading at a time, a replay spent seconds there (the page's most).
  uint64_t TakeRepeatedReadings(uint64_t most) override { return recording_.TakeRepeatedReadings(most); }
  void Beep() override { window_.Beep(); }
  std::filesystem::path UserFolder() override { return window_.UserFolder(); }
  // The notice is the replay's own: its speed, and at its end a key to press.
  void ShowNotice(const Notice&) override {}
  void BeginPlay() override;
  // The frame's readings are the recording's.
  void BeginFrame() override { recording_.BeginFrame(); }

  // After the run: the last picture stays until the viewer presses a key or
  // closes the window; at once if the viewer stopped the replay.
  void HoldTheEnd();

  // The speed as a power of two, kSlowest to kFastest.
  int Speed() const { return speed_; }
  bool Paused() const { return paused_; }
  bool Stopped() const { return stopped_; }

  static constexpr int kSlowest = -3, kFastest = 3;
  // What a wait after the game holds the picture for at 1x, in seconds.
  static constexpr float kWaitSeconds = 0.4f;

 private:
  void Show(const Picture& frame);
  void ShowUnshown();
  // The viewer's keys, and while paused the wait for the next.
  void Live();
  void TakeKeys();
  void Hold(float seconds);
  void Stop();
  void ShowSpeed();

  Platform& window_;
  Platform& recording_;
  Keyboard live_;  // the viewer's keys
  Flow flow_ = Flow::Go;
  int speed_ = 0;
  bool paused_ = false;
  bool stopped_ = false;
  int skipped_ = 0;
  std::optional<Picture> unshown_;  // the game's latest frame, when skipped
  Picture shown_;                   // the game's frame on the window
  int paces_ = 0;                   // how many of the window's frames it stays up
  std::string notice_;
};

// "Replay", "Replay 2x", "Replay 1/2x", "Replay paused: Space goes on".
std::string WatchNotice(int speed, bool paused);

}  // namespace poprange
