// Watching a recording: a port made of two through the contract alone. The
// game's readings come from the recording (played back, RecordedInput); the
// picture, the sound and the viewer's keys come from the window. The
// viewer's keys never reach the game: Space pauses, the right arrow doubles
// the speed (up to 8x), the left arrow halves it (down to 1/8x), Escape
// stops. The speed is the replay's time running faster or slower than the
// window's: the host paces frames by it, so faster than 1x the window skips
// pictures (every frame still plays) and slower it shows each one longer;
// paused, no time passes. A pad steers as the keys do (A pauses, the d-pad
// sets the speed, B stops) and a tap on a touch screen pauses. The window's
// notice says the speed, and at the end that a key or click closes it, in
// the words of the device the viewer used last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/device_words.hpp"
#include "platform/platform.hpp"

namespace poprange {

class WatchPlatform final : public Platform, public RecordedInput {
 public:
  WatchPlatform(Platform& window, RecordedInput& recording);

  // The machine: the window's, on the replay's time.
  uint64_t Ticks() override;
  void Sleep(uint64_t tick) override;
  double LocalSeconds() override { return window_.LocalSeconds(); }
  void TakeEvents(EventSink& sink) override;
  // The game's notice is not shown: the replay's own is.
  void Show(const Screen& screen) override;
  void Play(const Sound& sound) override { window_.Play(sound); }
  std::filesystem::path UserFolder() override { return window_.UserFolder(); }

  // The recording's readings.
  MouseReading Mouse() override { return recording_.Mouse(); }
  float Clock() override { return recording_.Clock(); }
  void PlayBegins() override { recording_.PlayBegins(); }
  void FrameBegins() override { recording_.FrameBegins(); }
  void FrameShown(Keyboard& keys) override { recording_.FrameShown(keys); }
  // Each wait after the game holds the picture a moment, as the player
  // took one, then takes the recorded keys. A recording with no key left
  // ends the replay there.
  Flow WaitKeys(Keyboard& keys) override;
  uint64_t TakeRepeatedReadings(uint64_t most) override { return recording_.TakeRepeatedReadings(most); }
  uint64_t Haste() override { return speed_ > 0 ? uint64_t{1} << speed_ : 1; }

  // After the game the last picture stays until the viewer presses a key,
  // clicks or closes the window (at once if the viewer stopped the replay):
  // the host asks this at each of its turns, and sleeps between them.
  bool EndSeen();

  // The speed as a power of two, kSlowest to kFastest.
  int Speed() const { return speed_; }
  bool Paused() const { return paused_; }
  bool Stopped() const { return stopped_; }

  static constexpr int kSlowest = -3, kFastest = 3;
  // What a wait after the game holds the picture for at 1x, in seconds.
  static constexpr double kWaitSeconds = 0.4;

 private:
  // The viewer's events, between the window and the machine.
  class Viewer final : public EventSink {
   public:
    explicit Viewer(WatchPlatform& watch) : watch_(watch) {}
    void Take(const PortEvent& event) override;
    EventSink* machine = nullptr;

   private:
    WatchPlatform& watch_;
  };

  void ViewerKey(int key);
  void PadButtonDown(PadButton button);
  void ShowUnshown();
  // The speed, paused or the end, in the viewer's device's words.
  void SayNotice();
  // The replay's time catches up with the window's.
  void Advance();

  Platform& window_;
  RecordedInput& recording_;
  Viewer viewer_{*this};
  int speed_ = 0;
  bool paused_ = false;
  bool stopped_ = false;
  bool atEnd_ = false, ended_ = false;
  uint64_t ticks_ = 0, windowTicks_ = 0, slow_ = 0;
  std::optional<uint64_t> holdUntil_;
  int skipped_ = 0;
  LastDevice used_;  // the viewer's
  int fingers_ = 0;
  Screen shown_;                    // the last screen the window was given
  std::optional<Picture> unshown_;  // the game's latest frame, when skipped
  std::string notice_;
  std::string_view gameNotice_;  // the game's, one of its constant words
};

// "Replay", "Replay 2x", "Replay 1/2x", "Replay paused: Space goes on"
// (or the words of a touch screen or a pad).
std::string WatchNotice(int speed, bool paused, Device device = Device::MouseAndKeys);

}  // namespace poprange
