#include "platform/headless/headless_platform.hpp"

#include "files/user_folder.hpp"

namespace poprange {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Script{}) {}

HeadlessPlatform::HeadlessPlatform(Script script, double defaultStep) : script_(std::move(script)) {
  if (script_.clock) now_ = *script_.clock;
  step_ = script_.step ? *script_.step : defaultStep;
  for (auto& keys : script_.thenKeys) thenKeys_.push_back(keys);
  notice_.reserve(128);  // so play allocates nothing
  EnterFrame(0);
}

void HeadlessPlatform::AddThenText(const std::string& text) {
  std::vector<int> keys(text.begin(), text.end());
  thenKeys_.push_back(std::move(keys));
}

void HeadlessPlatform::Sleep(uint64_t tick) {
  if (tick > ticks_) ticks_ = tick;
}

std::filesystem::path HeadlessPlatform::UserFolder() { return PerUserFolder(); }

void HeadlessPlatform::Show(const Screen& screen) {
  // A notice is noted as it changes.
  if (screen.notice.text == notice_ && screen.notice.typing == typing_) return;
  notice_.assign(screen.notice.text);
  typing_ = screen.notice.typing;
  notices_.push_back((typing_ ? "typing: " : "") + notice_);
}

float HeadlessPlatform::Clock() {
  // A given reading also sets the clock, so a script that stops giving them
  // carries on from the last.
  if (frameClock_ && frameClockNext_ < frameClock_->size()) now_ = (*frameClock_)[frameClockNext_++];
  const double reading = now_;
  if (!playing_ && framesShown_ == 0) now_ += kTick;
  if (now_ >= 86400.0) now_ -= 86400.0;
  return static_cast<float>(reading);
}

void HeadlessPlatform::PlayBegins() {
  playing_ = true;
  if (script_.start) now_ = *script_.start;
}

void HeadlessPlatform::FrameShown(Keyboard& keys) {
  ++framesShown_;
  stepPending_ = true;
  // Frame N has just been shown: its keys are pressed before its key poll.
  const uint64_t shown = framesShown_ - 1;
  while (nextKeys_ < script_.frameKeys.size() && script_.frameKeys[nextKeys_].frame <= shown)
    for (int key : script_.frameKeys[nextKeys_++].keys) keys.Push(key);
  EnterFrame(framesShown_);
}

// Frame N's mouse and clock take effect once N frames have been shown.
void HeadlessPlatform::EnterFrame(uint64_t frame) {
  while (nextMouse_ < script_.mouse.size() && script_.mouse[nextMouse_].frame <= frame) {
    const ScriptMouse& m = script_.mouse[nextMouse_++];
    if (m.x) mouse_.x = *m.x;
    if (m.y) mouse_.y = *m.y;
    if (m.left) mouse_.left = *m.left;
    if (m.right) mouse_.right = *m.right;
  }
}

// Frame N's readings are the ones it makes from its beginning on: the
// drawing's and the time test's, which comes after the frame is shown.
void HeadlessPlatform::SelectFrameClock(uint64_t frame) {
  frameClock_ = nullptr;
  frameClockNext_ = 0;
  while (nextClock_ < script_.clocks.size() && script_.clocks[nextClock_].frame <= frame) {
    if (script_.clocks[nextClock_].frame == frame) frameClock_ = &script_.clocks[nextClock_].readings;
    ++nextClock_;
  }
}

Flow HeadlessPlatform::WaitKeys(Keyboard& keys) {
  if (thenKeys_.empty()) {
    ranOut_ = true;
    return Flow::InputEnded;
  }
  for (int key : thenKeys_.front()) keys.Push(key);
  thenKeys_.pop_front();
  return Flow::Go;
}

// A frame's time comes as it begins, so that its drawing and its time test
// read the same clock.
void HeadlessPlatform::FrameBegins() {
  if (stepPending_) {
    stepPending_ = false;
    now_ += step_;
    if (now_ >= 86400.0) now_ -= 86400.0;
  }
  SelectFrameClock(framesShown_);
}

}  // namespace poprange
