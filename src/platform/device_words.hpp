// Words that name the device in the player's hands: a notice's words for
// each device, and the device used last, told from the events every port
// already gives. One choice, for the machine's waits and the replay's own
// notices alike, so that no port picks words of its own.
#pragma once

#include <cstdlib>
#include <string_view>

#include "platform/pad_input.hpp"
#include "platform/platform.hpp"

namespace poprange {

struct NoticeWords {
  std::string_view text;          // with a mouse and keyboard
  bool typing = false;            // the wait is for typed text
  std::string_view tap{}, pad{};  // on a touch screen, with a controller; empty: text

  constexpr Notice For(Device device) const {
    const std::string_view said = device == Device::Touch ? tap : device == Device::Pad ? pad : text;
    return Notice{said.empty() ? text : said, typing};
  }
};

class LastDevice {
 public:
  // Game pixels a mouse goes, from where it was when a pad or a finger was
  // last used, before it is the one in hand: a mouse nudged aside, a desk
  // knocked, moves less.
  static constexpr int kMouseReach = 4;

  // Whether the event changed the device used last.
  constexpr bool Take(const PortEvent& e) {
    const Device was = used_;
    switch (e.kind) {
      case PortEvent::Kind::Key:
        // A touch screen's own keyboard is part of its glass.
        Use(e.button == kTypedOnGlass ? Device::Touch : Device::MouseAndKeys);
        break;
      case PortEvent::Kind::Press:
        Use(Device::MouseAndKeys);
        break;
      case PortEvent::Kind::Fingers:
        Use(Device::Touch);
        break;
      case PortEvent::Kind::PadButton:
        Use(Device::Pad);
        break;
      case PortEvent::Kind::PadAxis:
        // A stick at rest drifts a little; only one held over is in hand.
        if (std::abs(e.value) > static_cast<int>(32767 * kStickDeadZone)) Use(Device::Pad);
        break;
      case PortEvent::Kind::PadGone:
        if (used_ == Device::Pad) used_ = beforePad_;
        break;
      case PortEvent::Kind::Point:
        // The first says where the pointer is, not that it moved.
        if (pointed_) Moved(e.x - x_, e.y - y_);
        pointed_ = true;
        x_ = e.x;
        y_ = e.y;
        break;
      case PortEvent::Kind::Move:
        Moved(e.x, e.y);
        break;
      default:
        break;
    }
    return used_ != was;
  }
  constexpr Device Used() const { return used_; }

 private:
  constexpr void Use(Device device) {
    if (device != Device::Pad) beforePad_ = device;
    used_ = device;
    awayX_ = awayY_ = 0;
  }
  // By dx, dy in the driver's units (two across to a game pixel).
  constexpr void Moved(int dx, int dy) {
    if (used_ == Device::MouseAndKeys) return;
    awayX_ += dx;
    awayY_ += dy;
    if (std::abs(awayX_) >= 2 * kMouseReach || std::abs(awayY_) >= kMouseReach) Use(Device::MouseAndKeys);
  }

  Device used_ = Device::MouseAndKeys;
  Device beforePad_ = Device::MouseAndKeys;  // what a pad pulled out leaves in hand
  bool pointed_ = false;
  int x_ = 0, y_ = 0;          // the pointer, where a Point last put it
  int awayX_ = 0, awayY_ = 0;  // the mouse's way since another device was used
};

}  // namespace poprange
