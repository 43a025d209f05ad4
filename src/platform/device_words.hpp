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
      default:
        // A pointer moved says little: a desk knocked, a mouse nudged aside.
        break;
    }
    return used_ != was;
  }
  constexpr Device Used() const { return used_; }

 private:
  constexpr void Use(Device device) {
    if (device != Device::Pad) beforePad_ = device;
    used_ = device;
  }

  Device used_ = Device::MouseAndKeys;
  Device beforePad_ = Device::MouseAndKeys;  // what a pad pulled out leaves in hand
};

}  // namespace poprange
