// The PC the game was written for, built from the shared components over a
// port: display memory and palette, text screen, keyboard buffer, mouse
// driver and a clock that never goes back. The game talks to this; only the
// few calls that must reach the machine go through to the port.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "machine/display.hpp"
#include "machine/mouse_driver.hpp"
#include "machine/text_screen.hpp"
#include "platform/keyboard.hpp"
#include "platform/platform.hpp"

namespace poprange {

// Told of the input that no seed decides, so a game can be recorded.
class InputObserver : public KeyObserver, public MouseObserver {
 protected:
  ~InputObserver() = default;
};

class Machine {
 public:
  explicit Machine(Platform& port) : text(display), mouse(port), port_(port) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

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
  // The port's seconds since midnight, kept out of the readings above (the seed).
  float ClockNow() { return port_.Clock(); }
  // Start-up is over: the next clock reading is the game's start.
  void BeginPlay() { port_.BeginPlay(); }

  // --- the rest of the machine ------------------------------------------------
  void Beep() { port_.Beep(); }
  void SetTitle(std::string_view title) { port_.SetTitle(title); }
  // A folder the user may write (tables, screenshots); empty if none.
  std::filesystem::path UserFolder() { return port_.UserFolder(); }

  // Keys and mouse readings for a recording; null for none.
  void SetInputObserver(InputObserver* observer);

 private:
  Flow Note(Flow f);

  Platform& port_;

  uint64_t framesShown_ = 0;
  Flow flow_ = Flow::Go;
  float lastReading_ = -1;
  double days_ = 0;
};

}  // namespace poprange
