// The PC the game was written for, built from the shared components over a
// port: display memory and palette, text screen, keyboard buffer, mouse
// driver and a clock that never goes back. The game talks to this; only the
// few calls that must reach the machine go through to the port. Every
// reading it hands the game passes its one input path (input_path.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "machine/display.hpp"
#include "machine/input_path.hpp"
#include "machine/mouse_driver.hpp"
#include "machine/text_screen.hpp"
#include "platform/keyboard.hpp"
#include "platform/platform.hpp"

namespace poprange {

class Machine {
 public:
  explicit Machine(Platform& port) : text(display), port_(port), mouse_(port) { keys.SetObserver(&input_); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Display display;
  TextScreen text;
  Keyboard keys;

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
  // The mouse driver's reset, once at start-up.
  MouseReset ResetMouse() { return mouse_.Reset(); }
  // The driver's reading: the buttons and the position in its units.
  MouseReading ReadMouse();
  // One key, without waiting; asks the port only when the buffer is empty.
  std::optional<int> PollKey();
  // Lets the port take input during a busy wait; no key is taken.
  Flow Serve();
  // Waits for the next key press (or click) and leaves it in the buffer,
  // with the port saying what it waits for meanwhile.
  Flow WaitForKey(std::string_view notice);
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
  float ClockNow();

  // --- play ---------------------------------------------------------------
  // Start-up is over: the next clock reading is the game's start.
  void BeginPlay();
  // A frame of play begins: the readings from here on are its own.
  void BeginFrame();
  // The frame is over, its key polled.
  void EndFrame();
  // What the frame under way (or the last) read.
  const FrameInputs& FrameRead() const { return input_.Frame(); }
  // Everything that passes the input path, for a recording, a trace or a
  // check; null for none.
  void SetInputHook(InputHook* hook) { input_.SetHook(hook); }

  // --- the rest of the machine ------------------------------------------------
  void Beep() { port_.Beep(); }
  void ShowNotice(const Notice& notice) { port_.ShowNotice(notice); }
  // A folder the user may write (tables, screenshots); empty if none.
  std::filesystem::path UserFolder() { return port_.UserFolder(); }

 private:
  Flow Note(Flow f);

  Platform& port_;
  MouseDriver mouse_;
  InputPath input_;

  TextScreen::Characters words_{};  // the text screen's, for the port
  uint64_t framesShown_ = 0;
  Flow flow_ = Flow::Go;
  float lastReading_ = -1;
  double days_ = 0;
};

}  // namespace poprange
