// Where the pointer is and which buttons are down, with a press kept until
// the next reading even when it was released before it: a click shorter
// than a frame still counts, as it did on a PC running flat out. Every port
// feeds it its own events.
#pragma once

#include <array>
#include <cstddef>

#include "platform/mouse_reading.hpp"

namespace poprange {

enum class Button : int { Left, Right };

class PressLatch {
 public:
  void Move(int16_t x, int16_t y);
  void Press(Button b);
  void Release(Button b);
  void ReleaseAll();
  // As if the button had never been pressed since the last reading.
  void Withdraw(Button b);
  // Presses so far no longer count; a button held stays down.
  void Forget() { pressed_ = {}; }
  // Where the pointer is now, the buttons aside.
  MouseReading At() const { return at_; }
  // Down now or pressed since the last reading.
  MouseReading Read();
  // A press has come since the last call (a wait for input ends on it).
  bool TakeNews();

 private:
  static std::size_t Index(Button b) { return static_cast<std::size_t>(b); }

  MouseReading at_;
  std::array<bool, 2> down_{}, pressed_{};
  bool news_ = false;
};

}  // namespace poprange
