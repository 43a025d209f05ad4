#include "machine/machine.hpp"

namespace poprange {

Flow Machine::Note(Flow f) {
  // The first request to end sticks: everything after it unwinds.
  if (flow_ == Flow::Go) flow_ = f;
  return flow_;
}

void Machine::SetMode(VideoMode mode) {
  display.SetMode(mode);
  text.Reset();
  ShowText();
}

void Machine::ClearScreen() {
  display.frame.fill(0);
  display.vga.fill(0);
  text.Reset();
  ShowText();
}

void Machine::WriteLine(std::string_view line) {
  text.WriteLine(line);
  ShowText();
}

void Machine::WriteInteger(int value) {
  text.WriteInteger(value);
  ShowText();
}

void Machine::ShowText() {
  Picture screen = display.Shown();
  screen.text = text.Text(words_);
  port_.ShowText(screen);
}

void Machine::PresentFrame() {
  ++framesShown_;
  port_.PresentFrame(Picture{display.frame.data(), kScreenWidth, kScreenHeight, &display.palette});
  // Keys that came while the frame was shown count for this frame's poll.
  Note(port_.PollInput(keys));
}

MouseReading Machine::ReadMouse() {
  const MouseReading m = mouse_.Read();
  input_.Pass(Input::Mouse(m));
  return m;
}

std::optional<int> Machine::PollKey() {
  if (keys.Empty()) Note(port_.PollInput(keys));
  const std::optional<int> key = keys.Take();
  input_.Pass(Input::Key(Input::Kind::Take, key));
  return key;
}

void Machine::ServeWait() {
  switch (waiting_) {
    case Wait::Turn:
      Note(port_.PollInput(keys));
      break;
    case Wait::Frame:
      // What comes meanwhile is the next frame's: it begins by taking it in.
      port_.WaitFrame();
      break;
    case Wait::Input:
      Note(port_.WaitInput(keys));
      break;
  }
}

Task<Flow> Machine::WaitForKey(Notice notice) {
  const uint64_t before = keys.Presses();
  port_.ShowNotice(notice);
  Note(port_.PollInput(keys));
  while (keys.Presses() == before && flow_ == Flow::Go) co_await WaitInput();
  port_.ShowNotice({});
  co_return flow_;
}

double Machine::ReadClock() {
  const float now = port_.Clock();
  // A reading far below the last one means midnight has passed.
  if (lastReading_ >= 0 && now + 43200.0f < lastReading_) days_ += 86400.0;
  lastReading_ = now;
  const double time = days_ + static_cast<double>(now);
  input_.Pass(Input::ClockAt(time));
  return time;
}

void Machine::TakeRepeatedReadings() {
  if (lastReading_ < 0 || flow_ != Flow::Go) return;
  const uint64_t n = port_.TakeRepeatedReadings(UINT64_MAX);
  if (n == 0) return;
  Input repeats = Input::ClockAt(days_ + static_cast<double>(lastReading_));
  repeats.times = n;
  input_.Pass(repeats);
}

float Machine::ClockNow() {
  const float now = port_.Clock();
  input_.Pass(Input::ClockAt(days_ + static_cast<double>(now)));
  return now;
}

void Machine::BeginPlay() {
  port_.BeginPlay();
  input_.Pass(Input::Mark(Input::Kind::Play));
}

void Machine::BeginFrame() {
  port_.BeginFrame();
  input_.Pass(Input::Mark(Input::Kind::FrameBegin, input_.FramesBegun()));
  // Keys pressed while the host waited for this frame are this frame's.
  Note(port_.PollInput(keys));
}

void Machine::EndFrame() { input_.Pass(Input::Mark(Input::Kind::FrameEnd, input_.FramesBegun() - 1)); }

}  // namespace poprange
