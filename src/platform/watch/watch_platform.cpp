#include "platform/watch/watch_platform.hpp"

#include <algorithm>
#include <cmath>

namespace poprange {

namespace {

constexpr const char* kReplay = "Replay";
constexpr NoticeWords kReplayPaused{"Replay paused: Space goes on", false, "Replay paused: tap to go on",
                                    "Replay paused: A goes on"};
constexpr NoticeWords kReplayOver{"Replay over: click or press a key", false, "Replay over: tap to close",
                                  "Replay over: press A"};
// Paused, the window looks for the viewer's keys this often.
constexpr uint64_t kPausedLook = 50000;

}  // namespace

std::string WatchNotice(int speed, bool paused, Device device) {
  if (paused) return std::string(kReplayPaused.For(device).text);
  std::string notice = kReplay;
  // "x", not the times sign: the notices' font has none.
  if (speed > 0) return notice + " " + std::to_string(1 << speed) + "x";
  if (speed < 0) return notice + " 1/" + std::to_string(1 << -speed) + "x";
  return notice;
}

WatchPlatform::WatchPlatform(Platform& window, RecordedInput& recording)
    : window_(window), recording_(recording), windowTicks_(window.Ticks()) {
  notice_.reserve(64);
  SayNotice();
}

void WatchPlatform::Advance() {
  const uint64_t now = window_.Ticks();
  const uint64_t passed = now - windowTicks_;
  windowTicks_ = now;
  if (paused_) return;
  if (speed_ >= 0) {
    ticks_ += passed << speed_;
    return;
  }
  // Slower than 1x the window's ticks are shared out, none lost.
  slow_ += passed;
  ticks_ += slow_ >> -speed_;
  slow_ &= (uint64_t{1} << -speed_) - 1;
}

uint64_t WatchPlatform::Ticks() {
  Advance();
  return ticks_;
}

void WatchPlatform::Sleep(uint64_t tick) {
  Advance();
  uint64_t wait = kPausedLook;
  // Rounded up, so that the replay's time reaches the tick.
  if (!paused_ && tick > ticks_)
    wait = speed_ >= 0 ? (tick - ticks_ + (uint64_t{1} << speed_) - 1) >> speed_ : (tick - ticks_) << -speed_;
  window_.Sleep(window_.Ticks() + wait);
}

void WatchPlatform::TakeEvents(EventSink& sink) {
  viewer_.machine = &sink;
  window_.TakeEvents(viewer_);
  viewer_.machine = nullptr;
}

void WatchPlatform::Viewer::Take(const PortEvent& event) {
  if (watch_.used_.Take(event)) watch_.SayNotice();
  switch (event.kind) {
    case PortEvent::Kind::Key:
      watch_.ViewerKey(event.value);
      break;
    case PortEvent::Kind::Press:
      if (watch_.atEnd_) watch_.ended_ = true;
      break;
    case PortEvent::Kind::Fingers:
      // A finger landing is the Space of a touch screen.
      if (event.value == 1 && watch_.fingers_ == 0) watch_.ViewerKey(' ');
      watch_.fingers_ = event.value;
      break;
    case PortEvent::Kind::PadButton:
      if (event.value != 0) watch_.PadButtonDown(static_cast<PadButton>(event.button));
      break;
    case PortEvent::Kind::Quit:
      watch_.stopped_ = true;
      watch_.ended_ = true;
      [[fallthrough]];
    case PortEvent::Kind::Hidden:
    case PortEvent::Kind::Shown:
      if (machine) machine->Take(event);
      break;
    default:
      break;
  }
  if (watch_.stopped_ && machine) machine->Take(PortEvent{.kind = PortEvent::Kind::Quit});
}

void WatchPlatform::ViewerKey(int key) {
  if (atEnd_) {
    ended_ = true;
    return;
  }
  Advance();
  const int speed = speed_;
  const bool paused = paused_;
  if (key == kKeyEscape) stopped_ = true;
  if (key == ' ') paused_ = !paused_;
  if (key == kKeyRight) speed_ = std::min(speed_ + 1, kFastest);
  if (key == kKeyLeft) speed_ = std::max(speed_ - 1, kSlowest);
  // A pause shows where the game is, even in a frame the speed skipped.
  if (paused_ && !paused) ShowUnshown();
  if (speed_ != speed || paused_ != paused) SayNotice();
}

void WatchPlatform::PadButtonDown(PadButton button) {
  // The pad steers as the keys do: A pauses, left and right the speed, B stops.
  if (button == PadButton::A || button == PadButton::Start) ViewerKey(' ');
  if (button == PadButton::Right) ViewerKey(kKeyRight);
  if (button == PadButton::Left) ViewerKey(kKeyLeft);
  if (button == PadButton::B) ViewerKey(kKeyEscape);
}

void WatchPlatform::SayNotice() {
  notice_ = atEnd_ ? std::string(kReplayOver.For(used_.Used()).text) : WatchNotice(speed_, paused_, used_.Used());
  shown_.notice = {notice_};
  shown_.device = used_.Used();
  if (shown_.picture.pixels != nullptr) window_.Show(shown_);
}

void WatchPlatform::Show(const Screen& screen) {
  // The game's notice changed over the same picture: the replay's own stays.
  const bool noticeOnly = screen.notice.text != gameNotice_ && screen.picture.pixels == shown_.picture.pixels;
  gameNotice_ = screen.notice.text;
  if (noticeOnly) return;
  if (screen.frame && speed_ > 0 && ++skipped_ < (1 << speed_)) {
    unshown_ = screen.picture;
    return;
  }
  skipped_ = 0;
  unshown_.reset();
  shown_.picture = screen.picture;
  shown_.frame = screen.frame;
  window_.Show(shown_);
}

void WatchPlatform::ShowUnshown() {
  if (!unshown_) return;
  shown_.picture = *unshown_;
  shown_.frame = true;
  unshown_.reset();
  window_.Show(shown_);
}

Flow WatchPlatform::WaitKeys(Keyboard& keys) {
  ShowUnshown();
  // The waits after the game took the player a moment; the replay gives
  // each one a moment too, so that the table can be read as it fills.
  const uint64_t now = Ticks();
  if (!holdUntil_) holdUntil_ = now + static_cast<uint64_t>(kWaitSeconds * 1e6);
  if (now < *holdUntil_) return Flow::Go;
  holdUntil_.reset();
  return recording_.WaitKeys(keys) == Flow::InputEnded ? Flow::Quit : Flow::Go;
}

bool WatchPlatform::EndSeen() {
  if (stopped_) return true;
  if (!atEnd_) {
    atEnd_ = true;
    ShowUnshown();
    SayNotice();
  }
  window_.TakeEvents(viewer_);
  return ended_ || stopped_;
}

}  // namespace poprange
