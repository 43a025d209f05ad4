#include "machine/devices.hpp"

#include <algorithm>
#include <cstdlib>

namespace poprange {

namespace {

Button Which(uint8_t button) { return button == 0 ? Button::Left : Button::Right; }

}  // namespace

void Devices::Take(const PortEvent& e, uint64_t now, Keyboard& keys) {
  used_.Take(e);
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
      if (e.button == 0) {
        PressLeft(now, keys);
      } else {
        latch_.Press(Button::Right);
      }
      break;
    case PortEvent::Kind::PadButton:
      // At a wait (its grace over) A is a click; at the name the d-pad types.
      pad_.SetWait(waiting_ && now >= waitBegan_ + kWaitGraceTicks, typing_);
      if (e.button < static_cast<uint8_t>(PadButton::Count))
        pad_.Button(static_cast<PadButton>(e.button), e.value != 0, keys, latch_);
      break;
    case PortEvent::Kind::PadGone:
      pad_.Unplugged(latch_);
      break;
    case PortEvent::Kind::Fingers:
      if (e.button == 1) {
        // A tap at a wait is a key as it lands, as a click is.
        if (e.value == 1 && fingers_ == 0 && waiting_ && now >= waitBegan_ + kWaitGraceTicks) keys.Push(kKeyOther);
        Touchpad(e.value, e.x, e.y);
        break;
      }
      if (e.value == 1 && fingers_ == 0) PressLeft(now, keys);
      Fingers(e.value, e.x, e.y);
      break;
    case PortEvent::Kind::Release:
      latch_.Release(Which(e.button));
      break;
    case PortEvent::Kind::Key:
      pad_.KeyTyped();
      keys.Push(e.value);
      break;
    case PortEvent::Kind::PadAxis:
      if (e.button < static_cast<uint8_t>(PadAxis::Count))
        pad_.Axis(static_cast<PadAxis>(e.button), std::clamp(e.value / 32767.0, -1.0, 1.0), latch_);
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

void Devices::Touchpad(int fingers, int16_t x, int16_t y) {
  if (fingers == 1 && fingers_ == 0) {
    fromX_ = x;
    fromY_ = y;
    aimFromX_ = x_;
    aimFromY_ = y_;
    dragged_ = false;
  } else if (fingers == 1 && fingers_ == 1) {
    const int dx = x - fromX_, dy = y - fromY_;
    if (std::abs(dx) > kTapReach || std::abs(dy) > kTapReach / 2) dragged_ = true;
    x_ = static_cast<int16_t>(std::clamp(aimFromX_ + dx, 0, int{kMouseMaxX}));
    y_ = static_cast<int16_t>(std::clamp(aimFromY_ + dy, 0, int{kMouseMaxY}));
    latch_.Move(x_, y_);
  } else if (fingers >= 2 && fingers_ < 2) {
    dragged_ = true;  // a reload, not a tap
    latch_.Press(Button::Right);
  } else if (fingers == 1) {
    latch_.Release(Button::Right);
  } else if (fingers <= 0 && fingers_ > 0) {
    if (!dragged_) {
      latch_.Press(Button::Left);  // kept until the next reading, as a click shorter than a frame
      latch_.Release(Button::Left);
    }
    latch_.ReleaseAll();
  }
  fingers_ = std::max(fingers, 0);
}

MouseReading Devices::Read(uint64_t now, Keyboard& keys) {
  const double seconds = lastRead_ == 0 || now < lastRead_ ? 0 : static_cast<double>(now - lastRead_) / 1e6;
  lastRead_ = now;
  pad_.Advance(seconds, x_, y_, keys);
  latch_.Move(x_, y_);
  return latch_.Read();
}

}  // namespace poprange
