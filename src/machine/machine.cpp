#include "machine/machine.hpp"

#include "platform/beep_tone.hpp"

namespace poprange {

namespace {

// Text is shown as it is written, but no more often than this: a countdown
// written in a tight loop must not wait for the display at every line.
constexpr uint64_t kTextEvery = Machine::kTicksPerSecond / 120;
// While out of sight, or waiting for input that does not come, the host
// looks again this often (an event wakes it sooner).
constexpr uint64_t kHiddenLook = Machine::kTicksPerSecond / 10;
constexpr uint64_t kInputLook = Machine::kTicksPerSecond / 20;
// A recording's wait that gave no key yet (a replay holding the table up)
// is asked again this often.
constexpr uint64_t kRecordedLook = Machine::kTicksPerSecond / 100;
constexpr int kBeepRate = 44100;

}  // namespace

Machine::Machine(Platform& port, RecordedInput* recorded)
    : text(display),
      port_(port),
      recorded_(recorded),
      clock_(port.LocalSeconds(), port.Ticks(), kTicksPerSecond),
      beepSamples_(BeepSamples(kBeepRate)) {
  keys.SetObserver(&input_);
  MakeBeep(kBeepRate, beepSamples_.data(), beepSamples_.size());
  beep_ = Sound{beepSamples_.data(), beepSamples_.size(), kBeepRate};
}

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

void Machine::Show(const Picture& picture, bool frame) {
  screen_.picture = picture;
  screen_.frame = frame;
  screen_.device = devices_.Used();
  screen_.notice = notice_.For(screen_.device);
  port_.Show(screen_);
}

void Machine::ShowText() {
  textPending_ = true;
  // A replay shows every text as it comes; the devices' own screen keeps up.
  ShowPendingText(recorded_ != nullptr);
}

void Machine::ShowPendingText(bool now) {
  if (!textPending_) return;
  const uint64_t tick = port_.Ticks();
  if (!now && tick - textShownAt_ < kTextEvery) return;
  textPending_ = false;
  textShownAt_ = tick;
  Picture screen = display.Shown();
  screen.text = text.Text(words_);
  Show(screen, false);
}

void Machine::ShowNotice(const NoticeWords& notice) {
  notice_ = notice;
  screen_.device = devices_.Used();
  screen_.notice = notice.For(screen_.device);
  devices_.Typing(notice.typing);
  if (textPending_) return ShowPendingText(true);
  if (screen_.picture.pixels != nullptr) port_.Show(screen_);
}

void Machine::PresentFrame() {
  ++framesShown_;
  textPending_ = false;
  Show(Picture{display.frame.data(), kScreenWidth, kScreenHeight, &display.palette}, true);
  frameShownAt_ = port_.Ticks();
  if (log_ && frameWoke_ != 0) log_->Note(frameDue_, frameWoke_, frameShownAt_, pace_.Restarted());
  // Keys that came while the frame was made count for this frame's poll
  // (a recording's are its own).
  if (recorded_) recorded_->FrameShown(keys);
  TakeEvents();
}

void Machine::Take(const PortEvent& event) {
  if (event.kind == PortEvent::Kind::Key && waiting_ == Wait::Frame && !recorded_) {
    if (heldCount_ < heldKeys_.size()) heldKeys_[heldCount_++] = event.value;
    return;
  }
  // A recording's readings are the game's; of the devices only the
  // window's close and its hiding count.
  const bool machineOnly = event.kind == PortEvent::Kind::Quit || event.kind == PortEvent::Kind::Hidden ||
                           event.kind == PortEvent::Kind::Shown;
  if (recorded_ && !machineOnly) return;
  devices_.Take(event, port_.Ticks(), keys);
}

void Machine::TakeEvents() {
  port_.TakeEvents(*this);
  if (devices_.Quit()) Note(Flow::Quit);
  // Another device in hand: a wait says so at once; in play the next
  // picture carries it (the frame under way is not the one to show).
  if (devices_.Used() != screen_.device && !notice_.text.empty()) ShowNotice(notice_);
}

MouseReading Machine::ReadMouse() {
  const MouseReading m = MouseDriver::Read(recorded_ ? recorded_->Mouse() : devices_.Read(port_.Ticks(), keys));
  input_.Pass(Input::Mouse(m));
  return m;
}

std::optional<int> Machine::PollKey() {
  if (keys.Empty() && !recorded_) TakeEvents();
  const std::optional<int> key = keys.Take();
  input_.Pass(Input::Key(Input::Kind::Take, key));
  return key;
}

Task<Flow> Machine::WaitForKey(NoticeWords notice) {
  const uint64_t before = keys.Presses();
  ShowNotice(notice);
  TakeEvents();
  devices_.WaitBegins(port_.Ticks());
  while (keys.Presses() == before && flow_ == Flow::Go) co_await WaitInput();
  devices_.WaitEnds();
  ShowNotice({});
  co_return flow_;
}

void Machine::Suspend(Wait what, co::coroutine_handle<> run) {
  waiting_ = what;
  resumeAt_ = run;
  if (what == Wait::Frame) frameDue_ = pace_.Due(frameShownAt_, recorded_ ? recorded_->Haste() : 1);
  waitPresses_ = keys.Presses();
}

uint64_t Machine::Step(uint64_t early) {
  TakeEvents();
  const uint64_t now = port_.Ticks();
  if (flow_ != Flow::Go) {
    Resume();  // the run unwinds
    return now;
  }
  // Whatever was written last is on screen before a wait for input.
  ShowPendingText(waiting_ == Wait::Input);
  if (devices_.Hidden()) {
    clock_.Hold(now);
    return now + kHiddenLook;
  }
  clock_.Resume(now);
  switch (waiting_) {
    case Wait::Turn:
      break;
    case Wait::Frame:
      if (now + early < frameDue_) return frameDue_ - early;
      frameWoke_ = now;
      break;
    case Wait::Input:
      if (recorded_) {
        Note(recorded_->WaitKeys(keys));
        const bool news = keys.Presses() != waitPresses_;
        Resume();
        return news ? now : now + kRecordedLook;
      }
      if (keys.Presses() == waitPresses_) return now + kInputLook;
      break;
  }
  Resume();
  return now;
}

double Machine::ReadClock() {
  const float now = recorded_ ? recorded_->Clock() : clock_.Read(port_.Ticks());
  // A reading far below the last one means midnight has passed.
  if (lastReading_ >= 0 && now + 43200.0f < lastReading_) days_ += 86400.0;
  lastReading_ = now;
  const double time = days_ + static_cast<double>(now);
  input_.Pass(Input::ClockAt(time));
  return time;
}

void Machine::TakeRepeatedReadings() {
  if (!recorded_ || lastReading_ < 0 || flow_ != Flow::Go) return;
  const uint64_t n = recorded_->TakeRepeatedReadings(UINT64_MAX);
  if (n == 0) return;
  Input repeats = Input::ClockAt(days_ + static_cast<double>(lastReading_));
  repeats.times = n;
  input_.Pass(repeats);
}

float Machine::ClockNow() {
  const float now = recorded_ ? recorded_->Clock() : clock_.Read(port_.Ticks());
  input_.Pass(Input::ClockAt(days_ + static_cast<double>(now)));
  return now;
}

void Machine::BeginPlay() {
  if (recorded_) {
    recorded_->PlayBegins();
  } else {
    devices_.Forget();
  }
  input_.Pass(Input::Mark(Input::Kind::Play));
}

void Machine::BeginFrame() {
  if (recorded_) recorded_->FrameBegins();
  input_.Pass(Input::Mark(Input::Kind::FrameBegin, input_.FramesBegun()));
  // Keys pressed while the host waited for this frame are this frame's.
  for (std::size_t i = 0; i < heldCount_; ++i) keys.Push(heldKeys_[i]);
  heldCount_ = 0;
}

void Machine::EndFrame() { input_.Pass(Input::Mark(Input::Kind::FrameEnd, input_.FramesBegun() - 1)); }

}  // namespace poprange
