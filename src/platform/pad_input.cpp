/*
 * Turns a pad's sticks, triggers and buttons into crosshair moves, mouse buttons and key codes.
 * Triggers, A and X go through Hold to the latch as they change, while stick positions and d-pad
 * nudges wait for Advance, which moves the aim point by the time passed. SetWait decides whether
 * presses steer the game or the LetterWheel, which types into the keyboard buffer. PadChanges
 * serves a pad that must be polled, making events of the differences between readings.
 */
#include "platform/pad_input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/mouse_reading.hpp"

namespace poprange {
namespace {

// Pressed past this, a trigger is down; back under the lower, up again.
constexpr double kTriggerDown = 0.5;
// Between the two a trigger stays as it was, so a finger resting near 0.5 does not fire again and
// again.
constexpr double kTriggerUp = 0.3;
// A tenth of the speed is linear, for a steady slow drift near the middle.
constexpr double kLinearPart = 0.1;
// A frame that came very late moves the crosshair no further than this.
constexpr double kLongestStep = 0.1;

constexpr std::size_t kFireA = 0, kFireTrigger = 1, kReloadX = 2, kReloadTrigger = 3;

std::size_t Index(PadAxis axis) { return static_cast<std::size_t>(axis); }

}  // namespace

// The dead zone is a circle, and what lies beyond it is stretched to 0..1, so the speed starts
// from nothing at its edge. At a deflection of 0.6, t is 0.5 and the speed 480 * (0.05 + 0.1125) =
// 78 pixels a second at sensitivity 1.
StickSpeed StickResponse(double x, double y, double sensitivity) {
  const double r = std::hypot(x, y);
  if (r <= kStickDeadZone) return {};
  const double t = std::min((r - kStickDeadZone) / (1 - kStickDeadZone), 1.0);
  const double speed = kStickFullSpeed * sensitivity * (kLinearPart * t + (1 - kLinearPart) * t * t * t);
  return {x / r * speed, y / r * speed};
}

void LetterWheel::Turn(int step, Keyboard& keys) {
  int index = 0;
  if (open_) {
    if (length_ == kCapacity) return;
    // An empty place sits between the blank and A: up gives A, down the blank.
    index = step > 0 ? 0 : kCount - 1;
    ++length_;
    open_ = false;
  } else {
    // Adding kCount keeps the index from going negative: from A, 0, a step of -1 gives (-1 + 37) %
    // 37 = 36, the blank.
    index = ((letters_[length_ - 1] + step) % kCount + kCount) % kCount;
    keys.Push(kKeyBackspace);
  }
  letters_[length_ - 1] = index;
  keys.Push(static_cast<unsigned char>(kLetters[index]));
}

void LetterWheel::Next() {
  if (length_ > 0) open_ = true;
}

// On an empty place after letters nothing was typed, so left only steps back onto the last letter.
// On a letter it is erased, and the one before it, if there is one, can be turned.
void LetterWheel::Back(Keyboard& keys) {
  if (open_) {
    if (length_ > 0) open_ = false;
    return;
  }
  keys.Push(kKeyBackspace);
  --length_;
  open_ = length_ == 0;
}

void LetterWheel::End(Keyboard& keys) {
  keys.Push(kKeyEnter);
  Reset();
}

void PadInput::SetWait(bool waiting, bool typing) {
  // Only the change into typing empties the wheel, so calling this again during the same wait
  // keeps the letters.
  if (typing && !typing_) wheel_.Reset();
  waiting_ = waiting;
  typing_ = typing;
}

// Two sources share each mouse button, so it is released only when both are up: letting go of A
// while the right trigger is held sends no release.
void PadInput::Hold(std::size_t source, bool down, PressLatch& latch) {
  if (held_[source] == down) return;
  held_[source] = down;
  const bool fire = source == kFireA || source == kFireTrigger;
  const poprange::Button button = fire ? poprange::Button::Left : poprange::Button::Right;
  const bool any = fire ? held_[kFireA] || held_[kFireTrigger] : held_[kReloadX] || held_[kReloadTrigger];
  if (any) {
    latch.Press(button);
  } else {
    latch.Release(button);
  }
}

void PadInput::Axis(PadAxis axis, double value, PressLatch& latch) {
  axes_[Index(axis)] = value;
  if (axis != PadAxis::LeftTrigger && axis != PadAxis::RightTrigger) return;
  const std::size_t source = axis == PadAxis::RightTrigger ? kFireTrigger : kReloadTrigger;
  const bool down = held_[source] ? value > kTriggerUp : value > kTriggerDown;
  Hold(source, down, latch);
}

void PadInput::Button(PadButton button, bool down, Keyboard& keys, PressLatch& latch) {
  if (button == PadButton::Back) {
    backHeld_ = down;
    backSeconds_ = 0;
    backSent_ = false;
    return;
  }
  if (typing_) {
    if (!down) return;
    switch (button) {
      case PadButton::Up:
        wheel_.Turn(1, keys);
        break;
      case PadButton::Down:
        wheel_.Turn(-1, keys);
        break;
      case PadButton::Right:
        wheel_.Next();
        break;
      case PadButton::Left:
        wheel_.Back(keys);
        break;
      case PadButton::A:
      case PadButton::Start:
        wheel_.End(keys);
        break;
      default:
        break;
    }
    return;
  }
  // At a wait a press of A or Start is a click: a key without a character.
  if (down && waiting_ && (button == PadButton::A || button == PadButton::Start)) keys.Push(kKeyOther);
  switch (button) {
    case PadButton::A:
      Hold(kFireA, down, latch);
      break;
    case PadButton::X:
      Hold(kReloadX, down, latch);
      break;
    case PadButton::Up:
      nudgeY_ -= down ? 1 : 0;
      break;
    case PadButton::Down:
      nudgeY_ += down ? 1 : 0;
      break;
    case PadButton::Left:
      nudgeX_ -= down ? 1 : 0;
      break;
    case PadButton::Right:
      nudgeX_ += down ? 1 : 0;
      break;
    default:
      break;
  }
}

void PadInput::Advance(double seconds, int16_t& x, int16_t& y, Keyboard& keys) {
  seconds = std::clamp(seconds, 0.0, kLongestStep);
  if (backHeld_ && !backSent_) {
    backSeconds_ += seconds;
    if (backSeconds_ >= kBackHoldSeconds) {
      keys.Push(kKeyEscape);
      backSent_ = true;
    }
  }
  const StickSpeed left = StickResponse(axes_[Index(PadAxis::LeftX)], axes_[Index(PadAxis::LeftY)], sensitivity_);
  const StickSpeed right = StickResponse(axes_[Index(PadAxis::RightX)], axes_[Index(PadAxis::RightY)], sensitivity_);
  // Two driver units a pixel across, one down.
  restX_ += (left.x + right.x) * seconds * 2 + nudgeX_ * 2;
  restY_ += (left.y + right.y) * seconds + nudgeY_;
  nudgeX_ = nudgeY_ = 0;
  // Whole units move the point and the fraction stays for next time: 2.6 units move it by 2 and
  // keep 0.6. Without this a slow drift would never add up to a step.
  const double wholeX = std::trunc(restX_), wholeY = std::trunc(restY_);
  restX_ -= wholeX;
  restY_ -= wholeY;
  x = static_cast<int16_t>(std::clamp(x + wholeX, 0.0, double{kMouseMaxX}));
  y = static_cast<int16_t>(std::clamp(y + wholeY, 0.0, double{kMouseMaxY}));
}

bool PadInput::Aiming() const {
  for (PadAxis a : {PadAxis::LeftX, PadAxis::LeftY, PadAxis::RightX, PadAxis::RightY})
    if (std::abs(axes_[Index(a)]) > kStickDeadZone) return true;
  return held_[kFireTrigger] || held_[kReloadTrigger];
}

void PadInput::Unplugged(PressLatch& latch) {
  for (std::size_t s = 0; s < kSources; ++s) Hold(s, false, latch);
  axes_ = {};
  backHeld_ = false;
  nudgeX_ = nudgeY_ = 0;
}

void PadChanges::Read(const PadReading* reading, EventSink& sink) {
  if (reading == nullptr) {
    // PadGone goes out once, as the reset below clears there_. The reset also zeroes the kept
    // values, so a pad that comes back reports whatever is not at rest.
    if (there_) sink.Take(PortEvent{.kind = PortEvent::Kind::PadGone});
    *this = {};
    return;
  }
  there_ = true;
  for (std::size_t a = 0; a < axes_.size(); ++a) {
    const int v = static_cast<int>(std::lround(std::clamp(reading->axes[a], -1.0, 1.0) * 32767));
    if (v == axes_[a]) continue;
    axes_[a] = v;
    sink.Take(PortEvent{.kind = PortEvent::Kind::PadAxis, .button = static_cast<uint8_t>(a), .value = v});
  }
  for (std::size_t b = 0; b < buttons_.size(); ++b) {
    if (reading->buttons[b] == buttons_[b]) continue;
    buttons_[b] = reading->buttons[b];
    sink.Take(
        PortEvent{.kind = PortEvent::Kind::PadButton, .button = static_cast<uint8_t>(b), .value = buttons_[b] ? 1 : 0});
  }
}

}  // namespace poprange
