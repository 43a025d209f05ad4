// The PC the game was written for, built from the shared components over a
// port: display memory and palette, text screen, keyboard buffer, mouse
// driver and a clock that never goes back. The game talks to this; only the
// few calls that must reach the machine go through to the port.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/platform.hpp"
#include "platform/text_screen.hpp"

namespace poprange {

// Told of the input that no seed decides, so a game can be recorded.
class InputObserver : public KeyObserver, public MouseObserver {
 protected:
  ~InputObserver() = default;
};

class Machine {
 public:
  explicit Machine(Platform& port) : port(port), text(display), mouse(port) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Platform& port;
  Display display;
  TextScreen text;
  Keyboard keys;
  MouseDriver mouse;

  // --- display and text, shown as they change -------------------------------
  // Clears the screen, homes the cursor, loads the mode's start-up palette.
  void SetMode(VideoMode mode);
  void ClearScreen();
  void WriteLine(std::string_view line);
  void WriteInteger(int value);
  void ShowText();
  // The display's 320 x 200 frame goes to the port as one game frame, and the
  // input that came meanwhile is taken in.
  void PresentFrame();
  uint64_t FramesShown() const { return framesShown_; }

  // --- input --------------------------------------------------------------
  // One key, without waiting; asks the port only when the buffer is empty.
  std::optional<int> PollKey();
  // Lets the port take input during a busy wait; no key is taken.
  Flow Serve();
  // Waits for the next key press and leaves it in the buffer.
  Flow WaitForKey();
  // Waits until some input may have arrived.
  Flow WaitInput();
  // Go until the port has asked the program to end; then why.
  Flow Status() const { return flow_; }

  // --- clock --------------------------------------------------------------
  // Seconds since midnight of the day the run began: never going back, so
  // waits and games last their length across midnight.
  double ReadClock();
  float LastClockReading() const { return lastReading_; }  // -1 before any
  double ClockDays() const { return days_; }               // whole days passed, in seconds

  // Keys and mouse readings for a recording; null for none.
  void SetInputObserver(InputObserver* observer);

 private:
  Flow Note(Flow f);

  uint64_t framesShown_ = 0;
  Flow flow_ = Flow::Go;
  float lastReading_ = -1;
  double days_ = 0;
};

}  // namespace poprange
