// The PC the game was written for, built from the shared components over a
// port: display memory and palette, text screen, keyboard buffer, mouse
// driver and a clock that never goes back. The game talks to this; only the
// few calls that must reach the machine go through to the port. Every
// reading it hands the game passes its one input path (input_path.hpp).
// Its readings come from the port's devices, or from a recording played
// back (RecordedInput); either way the host drives it through Step.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/devices.hpp"
#include "machine/display.hpp"
#include "machine/frame_log.hpp"
#include "machine/input_path.hpp"
#include "machine/mouse_driver.hpp"
#include "machine/text_screen.hpp"
#include "platform/device_words.hpp"
#include "platform/frame_pace.hpp"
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

class Machine final : EventSink {
 public:
  // Over a port's own devices, or a recording played back on it.
  explicit Machine(Platform& port) : Machine(port, nullptr) {}
  Machine(Platform& port, RecordedInput& recorded) : Machine(port, &recorded) {}
  // A port that plays a recording back itself (the headless one).
  template <typename Port>
  requires std::derived_from<Port, Platform> && std::derived_from<Port, RecordedInput>
  explicit Machine(Port& port) : Machine(port, static_cast<RecordedInput*>(&port)) {}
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
  MouseReset ResetMouse() { return MouseDriver{}.Reset(); }
  // The driver's reading: the buttons and the position in its units.
  MouseReading ReadMouse();
  // One key, without waiting; asks the port only when the buffer is empty.
  std::optional<int> PollKey();
  // Waits for the next key press (or click) and leaves it in the buffer,
  // with the port saying what it waits for meanwhile.
  Task<Flow> WaitForKey(NoticeWords notice);
  Task<Flow> WaitForKey(std::string_view text) { return WaitForKey(NoticeWords{text}); }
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
  // Frames a second the host keeps to; 0 for as fast as it can.
  void SetPace(int fps) { pace_ = FramePace(kTicksPerSecond, fps); }
  // How well the frames keep time, every few hundred on standard error.
  void LogTiming() { log_.emplace(kTicksPerSecond); }
  // A pad's sticks and the relative mouse: 1 is their usual speed.
  void SetPadSensitivity(double sensitivity) { devices_.SetPadSensitivity(sensitivity); }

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
  // Where the run stopped, and what for; the host resumes it through Step.
  void Suspend(Wait what, co::coroutine_handle<> run);
  Wait Waiting() const { return waiting_; }
  void Begin(co::coroutine_handle<> run) { Suspend(Wait::Turn, run); }
  // The host's turn: takes what the devices did, and goes on with the run
  // when what it waits for has come (a frame's wait may end early ticks
  // before it is due, for a host that shows it on a display's refresh).
  // The tick until which nothing needs the host again.
  uint64_t Step(uint64_t early = 0);
  // The port's now, in the ticks Step answers in (a replay's run faster or
  // slower than the host's own clock).
  uint64_t Now() { return port_.Ticks(); }
  // For a host that sleeps between its turns.
  void SleepUntil(uint64_t tick) {
    if (tick > port_.Ticks()) port_.Sleep(tick);
  }

  // --- the rest of the machine ------------------------------------------------
  void Beep() { port_.Play(beep_); }
  // Shown over the screen from now until the next, in the words of the
  // device used last (and in another's the moment the player picks it up).
  void ShowNotice(const NoticeWords& notice);
  Device DeviceUsed() const { return devices_.Used(); }
  // A folder the user may write (tables, screenshots); empty if none.
  std::filesystem::path UserFolder() { return port_.UserFolder(); }

  static constexpr uint64_t kTicksPerSecond = 1000000;

 private:
  Machine(Platform& port, RecordedInput* recorded);
  Flow Note(Flow f);
  void Take(const PortEvent& event) override;
  void TakeEvents();
  void Resume() { TaskSteps::Run(std::exchange(resumeAt_, {})); }
  void Show(const Picture& picture, bool frame);
  void ShowPendingText(bool now);

  Platform& port_;
  RecordedInput* recorded_;
  InputPath input_;
  Devices devices_;
  MidnightClock clock_;
  FramePace pace_{kTicksPerSecond, 30};
  std::vector<float> beepSamples_;
  Sound beep_;

  Wait waiting_ = Wait::Turn;
  co::coroutine_handle<> resumeAt_;
  uint64_t frameShownAt_ = 0, frameDue_ = 0, frameWoke_ = 0;
  std::optional<FrameLog> log_;
  uint64_t waitPresses_ = 0;
  // Keys pressed while the run waits for its next frame are that frame's.
  std::array<int, Keyboard::kCapacity> heldKeys_{};
  std::size_t heldCount_ = 0;

  Screen screen_;       // as last shown, for a new notice over it
  NoticeWords notice_;  // the notice up, in every device's words
  bool textPending_ = false;
  uint64_t textShownAt_ = 0;
  TextScreen::Characters words_{};  // the text screen's, for the port
  uint64_t framesShown_ = 0;
  Flow flow_ = Flow::Go;
  float lastReading_ = -1;
  double days_ = 0;
};

}  // namespace poprange
