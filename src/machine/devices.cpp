#include "machine/devices.hpp"

#include <algorithm>

namespace poprange {

namespace {

Button Which(uint8_t button) { return button == 0 ? Button::Left : Button::Right; }

}  // namespace

void Devices::Take(const PortEvent& e, uint64_t now, Keyboard& keys) {
  switch (e.kind) {
    case PortEvent::Kind::Point:
      x_ = e.x;
      y_ = e.y;
      latch_.Move(x_, y_);
      break;
    case PortEvent::Kind::Move:
      x_ = static_cast<int16_t>(std::clamp(x_ + e.x, 0, int{kMouseMaxX}));
      y_ = static_cast<int16_t>(std::clamp(y_ + e.y, 0, int{kMouseMaxY}));
      latch_.Move(x_, y_);
      break;
    case PortEvent::Kind::Press:
    case PortEvent::Kind::PadButton:
      if (e.kind == PortEvent::Kind::PadButton && e.value == 0) {
        latch_.Release(Which(e.button));
      } else if (e.button == 0) {
        PressLeft(now, keys);
      } else {
        latch_.Press(Button::Right);
      }
      break;
    case PortEvent::Kind::Fingers:
      if (e.value == 1 && fingers_ == 0) PressLeft(now, keys);
      Fingers(e.value, e.x, e.y);
      break;
    case PortEvent::Kind::Release:
      latch_.Release(Which(e.button));
      break;
    case PortEvent::Kind::Key:
      keys.Push(e.value);
      break;
    case PortEvent::Kind::PadAxis:
      if (e.button == 0) padX_ = e.value;
      if (e.button == 1) padY_ = e.value;
      break;
    case PortEvent::Kind::Hidden:
      hidden_ = true;
      break;
    case PortEvent::Kind::Shown:
      hidden_ = false;
      break;
    case PortEvent::Kind::Quit:
      quit_ = true;
      break;
  }
}

void Devices::PressLeft(uint64_t now, Keyboard& keys) {
  // At a wait the left button (a finger, the pad's first button) is a key
  // without a character, once the wait's grace is over.
  if (waiting_ && now >= waitBegan_ + kWaitGraceTicks) keys.Push(kKeyOther);
  latch_.Press(Button::Left);
}

void Devices::Fingers(int fingers, int16_t x, int16_t y) {
  if (fingers <= 0) {
    latch_.ReleaseAll();
  } else if (fingers == 1 && fingers_ <= 1) {
    x_ = x;
    y_ = y;
    latch_.Move(x, y);  // the press, for a finger landing, is already in
  } else if (fingers >= 2 && fingers_ < 2) {
    latch_.Withdraw(Button::Left);
    latch_.Press(Button::Right);
  } else if (fingers == 1) {
    latch_.Release(Button::Right);
  }
  fingers_ = std::max(fingers, 0);
}

MouseReading Devices::Read() {
  if (padX_ != 0 || padY_ != 0) {
    x_ = static_cast<int16_t>(std::clamp(x_ + padX_ * kPadStep / 32768, 0, int{kMouseMaxX}));
    y_ = static_cast<int16_t>(std::clamp(y_ + padY_ * kPadStep / 32768, 0, int{kMouseMaxY}));
    latch_.Move(x_, y_);
  }
  return latch_.Read();
}

}  // namespace poprange
