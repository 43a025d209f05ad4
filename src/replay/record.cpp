#include "replay/record.hpp"

#include "files/files.hpp"
#include "poprange/version.hpp"
#include "replay/recording_file.hpp"
#include "script/script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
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
  if (ctx_.observer == this) ctx_.observer = nullptr;
  ctx_.machine.SetInputObserver(nullptr);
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
  Begin("# poprange " POPRANGE_VERSION " game; watch it with poprange --replay FILE, check it with --verify FILE");
  End();
  ctx_.observer = this;
  ctx_.machine.SetInputObserver(this);
  installed_ = true;
  return true;
}

void GameLog::BeforePlay(const RecordingHeader& header) { Write(FormatHeaderLines(header)); }

void GameLog::Begin(std::string_view text) {
  lineUsed_ = 0;
  Add(text);
}

void GameLog::Add(std::string_view text) {
  const std::size_t n = std::min(text.size(), line_.size() - lineUsed_);
  text.copy(line_.data() + lineUsed_, n);
  lineUsed_ += n;
}

void GameLog::AddNumber(uint64_t value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void GameLog::AddReal(double value) {
  // Readings are floats; the shortest double text reads back as exactly the
  // same float, whatever the reader rounds through.
  char digits[32];
  Add(RealText(value, digits));
}

void GameLog::End() {
  Add("\n");
  Write(std::string_view(line_.data(), lineUsed_));
}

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

void GameLog::KeyLine(uint64_t frame, int key) {
  Begin("at ");
  AddNumber(frame);
  Add(" key ");
  Add(KeyName(key));
  End();
}

void GameLog::ThenLine(int key) {
  Begin("then key ");
  Add(KeyName(key));
  End();
}

void GameLog::CheckLine(uint64_t frame, int16_t score, uint32_t crc) {
  static constexpr char kHex[] = "0123456789abcdef";
  char hex[8];
  for (int i = 0; i < 8; ++i) hex[i] = kHex[(crc >> (28 - 4 * i)) & 15];
  Begin("at ");
  AddNumber(frame);
  Add(" check ");
  if (score < 0) Add("-");
  AddNumber(static_cast<uint64_t>(score < 0 ? -score : score));
  Add(" ");
  Add(std::string_view(hex, 8));
  End();
  lastChecked_ = frame;
}

void GameLog::StartLines() {
  // The start reading is the last the game made before its first frame. A
  // reading of 86400 (a float rounded up to midnight) counts as 0 of the next
  // day on the game's clock, and reads back as that.
  const double start = std::fmod(static_cast<double>(ctx_.machine.LastClockReading()), kDay);
  Begin("seed ");
  AddNumber(ctx_.random.SeedValue());
  End();
  Begin("clock ");
  AddReal(LoadingClock(start, ctx_.machine.ClockDays()));
  End();
  Begin("start ");
  AddReal(start);
  End();
}

void GameLog::OnMouseRead(const MouseReading& m) {
  const uint64_t frame = framesBegun_++;
  if (frame == 0) {
    StartLines();
    for (int key : keysBeforePlay_) KeyLine(0, key);
    keysBeforePlay_.clear();
  }
  if (frame == 0 || m.x != lastMouse_.x || m.y != lastMouse_.y) {
    Begin("at ");
    AddNumber(frame);
    Add(" mouse ");
    AddNumber(static_cast<uint64_t>(m.x));
    Add(" ");
    AddNumber(static_cast<uint64_t>(m.y));
    End();
  }
  const int buttons = (m.left ? 1 : 0) | (m.right ? 2 : 0);
  if (frame == 0 || m.left != lastMouse_.left || m.right != lastMouse_.right) {
    static constexpr const char* kButtons[] = {"none", "left", "right", "both"};
    Begin("at ");
    AddNumber(frame);
    Add(" buttons ");
    Add(kButtons[buttons]);
    End();
  }
  lastMouse_ = m;
}

void GameLog::OnKeyPressed(int code) {
  if (framesBegun_ == 0) {
    keysBeforePlay_.push_back(code);  // still loading: they wait for frame 0
  } else if (framesBegun_ > framesDone_) {
    KeyLine(framesDone_, code);
  } else {
    keysAfterPlay_.push_back(code);  // play is over: nothing runs between frames
  }
}

void GameLog::OnFrame(const Context& ctx, uint64_t frame) {
  if (trace_) trace_->OnFrame(ctx, frame);
  ++framesDone_;
  // The readings as the platform gave them, before the game's own count of days.
  Begin("at ");
  AddNumber(frame);
  Add(" clock ");
  AddReal(std::fmod(ctx.frameInputs.clockDraw, kDay));
  Add(" ");
  AddReal(std::fmod(ctx.frameInputs.clockTest, kDay));
  End();
  const uint32_t crc = check_->Add(ctx, frame);
  lastScore_ = ctx.state.score;
  lastKeyEscape_ = ctx.frameInputs.key == kKeyEscape;
  if (frame % kCheckEvery == 0) CheckLine(frame, lastScore_, crc);
}

// The last frame's check, and where and how the game ended.
void GameLog::EndLines(bool cutShort) {
  if (framesBegun_ == 0) {
    // No game was played (the sheet was missing): its keys went to the waits.
    Begin("seed ");
    AddNumber(ctx_.random.SeedValue());
    End();
    keysAfterPlay_.insert(keysAfterPlay_.begin(), keysBeforePlay_.begin(), keysBeforePlay_.end());
    // Ended on the loading screen: Escape ends the replay at its first frame.
    if (cutShort) KeyLine(0, kKeyEscape);
    return;
  }
  if (framesDone_ > 0 && lastChecked_ != framesDone_ - 1) CheckLine(framesDone_ - 1, lastScore_, check_->Value());
  // Ended inside a frame: Escape ends the replay there.
  const bool cut = cutShort && framesBegun_ > framesDone_;
  if (cut) KeyLine(framesDone_, kKeyEscape);
  Begin("end ");
  AddNumber(cut ? framesDone_ : framesDone_ - 1);
  Add(cut || lastKeyEscape_ ? " escape" : " time");
  End();
}

std::optional<std::string> GameLog::RecordingSoFar() {
  const std::size_t size = text_.size();
  const uint64_t lastChecked = lastChecked_;
  const std::vector<int> keysAfter = keysAfterPlay_;
  const bool overflowed = overflowed_;
  sofar_ = true;
  EndLines(false);
  for (int key : keysAfterPlay_) ThenLine(key);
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
  for (int key : keysAfterPlay_) ThenLine(key);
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
