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
#include <utility>

#include "machine/display.hpp"
#include "machine/input_path.hpp"
#include "machine/mouse_driver.hpp"
#include "machine/text_screen.hpp"
#include "platform/keyboard.hpp"
#include "platform/platform.hpp"
#include "platform/task.hpp"

namespace poprange {

// What the run waits for when it hands the host its turn.
enum class Wait : uint8_t {
  Turn,   // nothing: a busy wait lets the machine serve its port, then goes on
  Frame,  // the frame's pace: the next frame is due
  Input,  // input: a key, a click, or a moment passed
};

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
  // Waits for the next key press (or click) and leaves it in the buffer,
  // with the port saying what it waits for meanwhile.
  Task<Flow> WaitForKey(Notice notice);
  Task<Flow> WaitForKey(std::string_view text) { return WaitForKey(Notice{text}); }
  // Gives the host its turn until what the run waits for has come; then
  // the run goes on from here. Nothing the run holds moves meanwhile.
  struct [[nodiscard]] Pause {
    Machine& machine;
    Wait what;
    bool await_ready() noexcept { return false; }
    void await_suspend(co::coroutine_handle<> run) noexcept { machine.Suspend(what, run); }
    void await_resume() noexcept {}
  };
  // A busy wait's turn, the wait for the next frame, a wait for input.
  Pause Turn() { return {*this, Wait::Turn}; }
  Pause NextFrame() { return {*this, Wait::Frame}; }
  Pause WaitInput() { return {*this, Wait::Input}; }
  // Go until the port has asked the program to end; then why.
  Flow Status() const { return flow_; }

  // --- clock --------------------------------------------------------------
  // Seconds since midnight of the day the run began: never going back, so
  // waits and games last their length across midnight.
  double ReadClock();
  // After a busy wait's turn: the readings and turns to come that the port
  // says would repeat the last reading with nothing between them change
  // nothing a wait decides, so they pass at once.
  void TakeRepeatedReadings();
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

  // --- the host -------------------------------------------------------------
  // Where the run stopped, and what for; the host serves the wait, then
  // resumes it.
  void Suspend(Wait what, co::coroutine_handle<> run) {
    waiting_ = what;
    resumeAt_ = run;
  }
  Wait Waiting() const { return waiting_; }
  void Begin(co::coroutine_handle<> run) { Suspend(Wait::Turn, run); }
  void Resume() { TaskSteps::Run(std::exchange(resumeAt_, {})); }
  // The wait the run asked for, on the port.
  void ServeWait();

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

  Wait waiting_ = Wait::Turn;
  co::coroutine_handle<> resumeAt_;
  TextScreen::Characters words_{};  // the text screen's, for the port
  uint64_t framesShown_ = 0;
  Flow flow_ = Flow::Go;
  float lastReading_ = -1;
  double days_ = 0;
};

}  // namespace poprange
