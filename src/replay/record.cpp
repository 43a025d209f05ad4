#include "replay/record.hpp"

#include "files/path_text.hpp"
#include "files/replacement.hpp"
#include "poprange/version.hpp"
#include "replay/recording_file.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <span>
#include <system_error>

namespace poprange {

namespace {

constexpr double kDay = 86400.0;

// Where a replay's loading screen starts its clock. The loading screen's
// readings are not replayed; they only have to stay on the same side of
// midnight as the recorded ones did, so that the game's start falls on the
// same day: a little before the start, or just before midnight when the
// recorded start-up ran across it.
double LoadingClock(double startReading, double days) {
  if (days > 0) return kDay - 0.1;
  return std::max(0.0, startReading - 10.0);
}

}  // namespace

GameLog::GameLog(Context& ctx) : ctx_(ctx) {}

GameLog::~GameLog() { Uninstall(); }

void GameLog::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  ctx_.machine.SetInputHook(nullptr);
}

bool GameLog::Open(const LogFiles& files, std::string& error) {
  if (!files.trace.empty()) {
    trace_ = std::make_unique<TraceWriter>();
    if (!trace_->Open(files.trace, error)) return false;
  }
  for (auto [file, path] : {std::pair{&record_, &files.record}, std::pair{&recordText_, &files.recordText}}) {
    if (path->empty()) continue;
    if (const FileFault fault = file->Open(*path)) {
      error = "cannot write the recording " + path->string() + " (" + fault.why + ")";
      return false;
    }
  }
  text_.reserve(kRecordingRoom);
  check_ = std::make_unique<GameCheck>();
  Write(lines_.Comment("poprange " POPRANGE_VERSION
                       " game; watch it with poprange --replay FILE, check it with --verify FILE"));
  ctx_.machine.SetInputHook(this);
  installed_ = true;
  return true;
}

void GameLog::BeforePlay(const RecordingHeader& header) { Write(FormatHeaderLines(header)); }

void GameLog::Write(std::string_view text) {
  if (!sofar_) recordText_.Write(text);
  if (overflowed_) return;
  // Past the room set aside the copy in memory is given up, not grown.
  if (text_.size() + text.size() > text_.capacity()) {
    overflowed_ = true;
    return;
  }
  text_.append(text);
}

void GameLog::CheckLine(uint64_t frame, int16_t score, uint32_t crc) {
  Write(lines_.Check(frame, score, crc));
  lastChecked_ = frame;
}

void GameLog::StartLines() {
  // The start reading is the last the game made before its first frame. A
  // reading of 86400 (a float rounded up to midnight) counts as 0 of the next
  // day on the game's clock, and reads back as that.
  const double start = std::fmod(static_cast<double>(ctx_.machine.LastClockReading()), kDay);
  Write(lines_.Seed(ctx_.random.SeedValue()));
  Write(lines_.Seconds("clock", LoadingClock(start, ctx_.machine.ClockDays())));
  Write(lines_.Seconds("start", start));
}

void GameLog::OnInput(const Input& input) {
  switch (input.kind) {
    case Input::Kind::FrameBegin:
      return FrameBegins(input.frame);
    case Input::Kind::Mouse:
      return MouseRead(input.mouse);
    case Input::Kind::Press:
      return KeyPressed(input.key.value_or(kKeyOther));
    case Input::Kind::FrameEnd:
      return FrameEnds(input.frame);
    case Input::Kind::Play:
    case Input::Kind::Clock:
    case Input::Kind::Take:
      return;  // the frame's record holds what the recording needs of them
  }
}

void GameLog::FrameBegins(uint64_t frame) {
  framesBegun_ = frame + 1;
  if (frame != 0) return;
  StartLines();
  for (int key : keysBeforePlay_) Write(lines_.Key(0, key));
  keysBeforePlay_.clear();
}

void GameLog::MouseRead(const MouseReading& m) {
  if (framesBegun_ == framesDone_) return;  // only a frame's reading is the game's
  const uint64_t frame = framesBegun_ - 1;
  if (frame == 0 || m.x != lastMouse_.x || m.y != lastMouse_.y) Write(lines_.Mouse(frame, m.x, m.y));
  if (frame == 0 || m.left != lastMouse_.left || m.right != lastMouse_.right)
    Write(lines_.Buttons(frame, m.left, m.right));
  lastMouse_ = m;
}

void GameLog::KeyPressed(int code) {
  if (framesBegun_ == 0) {
    keysBeforePlay_.push_back(code);  // still loading: they wait for frame 0
  } else if (framesBegun_ > framesDone_) {
    Write(lines_.Key(framesDone_, code));
  } else {
    keysAfterPlay_.push_back(code);  // play is over: nothing runs between frames
  }
}

void GameLog::FrameEnds(uint64_t frame) {
  if (trace_) trace_->Add(ctx_, frame);
  ++framesDone_;
  // The readings as the platform gave them, before the game's own count of days.
  const FrameInputs& read = ctx_.machine.FrameRead();
  std::array<double, FrameInputs::kClockRoom> readings{};
  for (std::size_t i = 0; i < read.clocks; ++i) readings[i] = std::fmod(read.clock[i], kDay);
  Write(lines_.Clock(frame, std::span<const double>(readings.data(), read.clocks)));
  const uint32_t crc = check_->Add(ctx_, frame);
  lastScore_ = ctx_.state.score;
  lastKeyEscape_ = read.key == kKeyEscape;
  if (frame % kCheckEvery == 0) CheckLine(frame, lastScore_, crc);
  if (follow_) Compare(frame, crc);
}

void GameLog::Compare(uint64_t frame, uint32_t crc) {
  const std::vector<ScriptCheck>& checks = *follow_;
  while (nextFollowed_ < checks.size() && checks[nextFollowed_].frame <= frame) {
    const ScriptCheck& want = checks[nextFollowed_++];
    if (want.frame != frame || fault_) continue;
    if (want.score != ctx_.state.score) {
      fault_ = CheckFault{frame, "the score is " + std::to_string(ctx_.state.score) + " here, the recording says " +
                                     std::to_string(want.score)};
    } else if (want.crc != crc) {
      fault_ = CheckFault{frame, "the game is not the one recorded (its check differs)"};
    }
  }
}

// The last frame's check, and where and how the game ended.
void GameLog::EndLines(bool cutShort) {
  if (framesBegun_ == 0) {
    // No game was played (the sheet was missing): its keys went to the waits.
    Write(lines_.Seed(ctx_.random.SeedValue()));
    keysAfterPlay_.insert(keysAfterPlay_.begin(), keysBeforePlay_.begin(), keysBeforePlay_.end());
    // Ended on the loading screen: Escape ends the replay at its first frame.
    if (cutShort) Write(lines_.Key(0, kKeyEscape));
    return;
  }
  if (framesDone_ > 0 && lastChecked_ != framesDone_ - 1) CheckLine(framesDone_ - 1, lastScore_, check_->Value());
  // Ended inside a frame: Escape ends the replay there.
  const bool cut = cutShort && framesBegun_ > framesDone_;
  if (cut) Write(lines_.Key(framesDone_, kKeyEscape));
  Write(lines_.End(cut ? framesDone_ : framesDone_ - 1, !cut && !lastKeyEscape_));
}

std::optional<std::string> GameLog::RecordingSoFar() {
  const std::size_t size = text_.size();
  const uint64_t lastChecked = lastChecked_;
  const std::vector<int> keysAfter = keysAfterPlay_;
  const bool overflowed = overflowed_;
  sofar_ = true;
  EndLines(false);
  for (const int& key : keysAfterPlay_) Write(lines_.Then(std::span<const int>(&key, 1)));
  std::optional<std::string> recording;
  if (!overflowed_) recording = text_;
  text_.resize(size);
  sofar_ = false;
  overflowed_ = overflowed;
  lastChecked_ = lastChecked;
  keysAfterPlay_ = keysAfter;
  return recording;
}

bool GameLog::Close(std::string& error, bool cutShort) {
  Uninstall();
  bool ok = true;
  if (trace_) {
    std::string traceError;
    if (!trace_->Close(ctx_, traceError)) {
      error = traceError;
      ok = false;
    }
    trace_.reset();
  }
  EndLines(cutShort);
  for (const int& key : keysAfterPlay_) Write(lines_.Then(std::span<const int>(&key, 1)));
  for (ReplacementFile* file : {&recordText_, &record_}) {
    if (!file->IsOpen()) continue;
    std::string problem;
    if (file == &record_ && overflowed_) {
      file->Abandon();
      problem = "the recording " + PathText(file->Path()) + " grew past " + std::to_string(kRecordingRoom >> 20) +
                " MB and was not written";
    } else {
      if (file == &record_) file->Write(CompressRecording(text_));
      const FileFault fault = file->Commit();
      if (fault.kind == FileFault::Kind::Rename) {
        problem = "cannot put the recording in place at " + PathText(file->Path()) + " (" + fault.why + ")";
      } else if (fault) {
        problem = "cannot write the recording " + PathText(file->Path()) + " (the disk may be full)";
      }
    }
    if (problem.empty()) continue;
    if (ok) error = problem;
    ok = false;
  }
  return ok;
}

}  // namespace poprange
