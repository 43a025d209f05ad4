/*
 * Passes one run's inputs to the journal as the machine reports them, and closes a frame by
 * formatting a single state line that serves the trace, the check and, in a replay, the comparison
 * with the recording. Open comes first, since it makes the formatter that frame ends use and sets
 * the hook; Close takes the hook off before it finishes the files. A fault in the journal outranks
 * whatever the copy in memory holds.
 */
#include "replay/record.hpp"

#include "poprange/version.hpp"
#include "replay/recording_file.hpp"

namespace poprange {

GameLog::GameLog(Context& ctx) : ctx_(ctx) {}

GameLog::~GameLog() { Uninstall(); }

// Runs from Close and again from the destructor; the flag turns the second call into nothing, so a
// hook set by someone else after Close stays in place.
void GameLog::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  ctx_.machine.SetInputHook(nullptr);
  ctx_.shownCrc.wanted = false;
}

bool GameLog::Open(const LogFiles& files, std::string& error) {
  format_ = std::make_unique<TraceFormatter>();
  if (!files.trace.empty()) {
    trace_ = std::make_unique<TraceWriter>();
    if (!trace_->Open(files.trace, error)) return false;
  }
  // A failure up to here leaves installed_ false and the machine untouched, so the destructor has
  // no hook to take off.
  if (!places_.Open(files.record, files.recordText, error)) return false;
  journal_.Begin("poprange " POPRANGE_VERSION
                 " game; watch it with poprange --replay FILE, check it with --verify FILE");
  ctx_.machine.SetInputHook(this);
  ctx_.shownCrc.wanted = true;  // every frame's line holds its picture's CRC
  installed_ = true;
  return true;
}

void GameLog::BeforePlay(const RecordingHeader& header, std::optional<uint32_t> seed) { journal_.Header(header, seed); }

const std::optional<CheckFault>& GameLog::Fault() const {
  static const std::optional<CheckFault> kNone;
  return checker_ ? checker_->Fault() : kNone;
}

void GameLog::OnInput(const Input& input) {
  switch (input.kind) {
    case Input::Kind::Play:
      return journal_.Play();
    case Input::Kind::FrameBegin:
      return journal_.FrameBegin(input.frame);
    case Input::Kind::Mouse:
      return journal_.Mouse(input.mouse);
    case Input::Kind::Clock:
      return journal_.Clock(input.time, input.times);
    case Input::Kind::Press:
      // A press without a key is journalled as kKeyOther, while a take passes its empty value on.
      return journal_.Press(input.key.value_or(kKeyOther));
    case Input::Kind::Take:
      return journal_.Take(input.key);
    case Input::Kind::FrameEnd:
      return FrameEnds(input.frame);
  }
}

void GameLog::FrameEnds(uint64_t frame) {
  // The trace's header waits for the end of the first frame and takes the start time the state
  // holds by then.
  if (trace_ && !trace_->HeaderWritten()) trace_->Header(format_->Header(ctx_, ctx_.state.startTime));
  const std::string_view line = format_->Frame(ctx_, frame);
  if (trace_) trace_->Add(line);
  // The journal gets the frame's end before the check line for that frame. KeepRoom comes last,
  // when the frame's text is written, so that the copy grows between frames.
  journal_.FrameEnd(frame);
  const uint32_t crc = check_.Add(line);
  journal_.Checked(frame, ctx_.state.score, crc);
  if (checker_) checker_->Compare(frame, ctx_.state.score, crc);
  places_.KeepRoom();
}

const std::string* GameLog::Recording() const { return journal_.Fault() ? nullptr : places_.Copy(); }

std::optional<std::string> GameLog::RecordingSoFar() const {
  if (journal_.Fault()) return std::nullopt;
  return places_.CopyWith(journal_.Tail(false));
}

// Without a journal fault this names the size limit untested, so ask only after RecordingSoFar
// gave nothing.
std::string GameLog::WhyNone() const {
  if (journal_.Fault()) return "cannot stand: " + journal_.Fault()->why;
  return "grew past " + RecordingLimitText();
}

bool GameLog::Close(std::string& error, bool cutShort) {
  Uninstall();
  bool ok = true;
  if (trace_) {
    if (!trace_->Close(format_->Header(ctx_, -1), error)) ok = false;
    trace_.reset();
  }
  const std::string fault = journal_.Fault() ? journal_.Fault()->why : std::string();
  std::string problem;
  // The places are closed even when the trace failed, but error keeps the trace's message, the
  // first one.
  if (!places_.Close(journal_.Tail(cutShort), fault, problem)) {
    if (ok) error = problem;
    ok = false;
  } else if (!fault.empty()) {
    // No file asked for, but the game's recording still cannot be kept.
    if (ok) error = "the game's recording cannot be kept: " + fault;
    ok = false;
  }
  return ok;
}

}  // namespace poprange
