#include "platform/watch/watch_platform.hpp"

#include <algorithm>
#include <cmath>

namespace poprange {

namespace {

constexpr const char* kReplay = "Replay";
constexpr const char* kReplayOver = "Replay over: click or press a key";

}  // namespace

std::string WatchNotice(int speed, bool paused) {
  std::string notice = kReplay;
  if (paused) return notice + " paused: Space goes on";
  // "x", not the times sign: the notices' font has none.
  if (speed > 0) return notice + " " + std::to_string(1 << speed) + "x";
  if (speed < 0) return notice + " 1/" + std::to_string(1 << -speed) + "x";
  return notice;
}

WatchPlatform::WatchPlatform(Platform& window, Platform& recording) : window_(window), recording_(recording) {
  ShowSpeed();
}

void WatchPlatform::ShowSpeed() {
  notice_ = WatchNotice(speed_, paused_);
  window_.ShowNotice({notice_});
}

void WatchPlatform::BeginPlay() {
  recording_.BeginPlay();
  window_.BeginPlay();
}

void WatchPlatform::PresentFrame(const Picture& frame) {
  recording_.PresentFrame(frame);
  paces_ = 0;
  if (speed_ >= 0) {
    if (++skipped_ < (1 << speed_)) {
      unshown_ = frame;
      Live();
      return;
    }
    skipped_ = 0;
  }
  Show(frame);
  paces_ = speed_ >= 0 ? 1 : 1 << -speed_;
}

void WatchPlatform::WaitFrame() {
  // Slower than 1x a frame stays up for several of the window's; the
  // viewer may change the speed meanwhile.
  for (int paced = 0; paced < paces_ && flow_ == Flow::Go; ++paced) {
    if (paced > 0) Show(shown_);
    window_.WaitFrame();
  }
  paces_ = 0;
}

void WatchPlatform::Show(const Picture& frame) {
  shown_ = frame;
  window_.PresentFrame(frame);
  unshown_.reset();
  Live();
}

void WatchPlatform::ShowUnshown() {
  if (unshown_) window_.PresentFrame(*unshown_);
  unshown_.reset();
}

void WatchPlatform::ShowText(const Picture& screen) {
  unshown_.reset();
  window_.ShowText(screen);
}

Flow WatchPlatform::PollInput(Keyboard& keys) {
  const Flow game = recording_.PollInput(keys);
  Live();
  return flow_ != Flow::Go ? flow_ : game;
}

Flow WatchPlatform::WaitInput(Keyboard& keys) {
  ShowUnshown();
  // The waits after the game took the player a moment; the replay gives
  // each one a moment too, so that the table can be read as it fills.
  Hold(kWaitSeconds);
  if (flow_ != Flow::Go) return flow_;
  const Flow game = recording_.WaitInput(keys);
  // A recording that ends in a wait ends the replay there.
  if (game == Flow::InputEnded) flow_ = Flow::Quit;
  return flow_ != Flow::Go ? flow_ : game;
}

void WatchPlatform::Hold(float seconds) {
  float last = window_.Clock(), held = 0;
  // At 2x a wait is half as long, at 1/2x twice as long.
  while (flow_ == Flow::Go && held < std::ldexp(seconds, -speed_)) {
    if (window_.WaitInput(live_) != Flow::Go) return Stop();
    TakeKeys();
    const float now = window_.Clock();
    const float passed = now >= last ? now - last : now + 86400.0f - last;  // across midnight
    last = now;
    if (!paused_) held += passed;
  }
}

void WatchPlatform::Live() {
  if (flow_ != Flow::Go) return;
  if (window_.PollInput(live_) != Flow::Go) return Stop();
  TakeKeys();
  while (paused_ && flow_ == Flow::Go) {
    if (window_.WaitInput(live_) != Flow::Go) return Stop();
    TakeKeys();
  }
}

void WatchPlatform::TakeKeys() {
  const int speed = speed_;
  const bool paused = paused_;
  while (const std::optional<int> key = live_.Take()) {
    if (*key == kKeyEscape) return Stop();
    if (*key == ' ') paused_ = !paused_;
    if (*key == kKeyRight) speed_ = std::min(speed_ + 1, kFastest);
    if (*key == kKeyLeft) speed_ = std::max(speed_ - 1, kSlowest);
  }
  // A pause shows where the game is, even in a frame the speed skipped.
  if (paused_ && !paused) ShowUnshown();
  if (speed_ != speed || paused_ != paused) ShowSpeed();
}

void WatchPlatform::Stop() {
  stopped_ = true;
  flow_ = Flow::Quit;
}

void WatchPlatform::HoldTheEnd() {
  if (stopped_) return;
  ShowUnshown();
  window_.ShowNotice({kReplayOver});
  while (window_.WaitInput(live_) == Flow::Go)
    if (live_.Take()) return;
}

}  // namespace poprange
