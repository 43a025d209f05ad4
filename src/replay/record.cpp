#include "replay/record.hpp"

#include "poprange/version.hpp"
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

bool GameLog::Open(const std::filesystem::path& record, const std::filesystem::path& trace, std::string& error) {
  if (!trace.empty()) {
    trace_ = std::make_unique<TraceWriter>();
    if (!trace_->Open(trace, error)) return false;
  }
  if (!record.empty()) {
    if (const FileFault fault = script_.Open(record)) {
      error = "cannot write the recording " + record.string() + " (" + fault.why + ")";
      return false;
    }
    Begin("# poprange " POPRANGE_VERSION " game; replay: poprange --headless --script FILE THEME");
    End();
  }
  ctx_.observer = this;
  ctx_.machine.SetInputObserver(this);
  installed_ = true;
  return true;
}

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
  script_.Write(std::string_view(line_.data(), lineUsed_));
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
  if (!script_.IsOpen()) return;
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
  if (!script_.IsOpen()) return;
  // The readings as the platform gave them, before the game's own count of days.
  Begin("at ");
  AddNumber(frame);
  Add(" clock ");
  AddReal(std::fmod(ctx.frameInputs.clockDraw, kDay));
  Add(" ");
  AddReal(std::fmod(ctx.frameInputs.clockTest, kDay));
  End();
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
  if (!script_.IsOpen()) return ok;

  if (framesBegun_ == 0) {
    // No game was played (the sheet was missing): its keys went to the waits.
    Begin("seed ");
    AddNumber(ctx_.random.SeedValue());
    End();
    keysAfterPlay_.insert(keysAfterPlay_.begin(), keysBeforePlay_.begin(), keysBeforePlay_.end());
  }
  // Ended inside a frame or before the first: Escape ends the replay there.
  if (cutShort && (framesBegun_ > framesDone_ || framesBegun_ == 0)) KeyLine(framesDone_, kKeyEscape);
  for (int key : keysAfterPlay_) ThenLine(key);

  const FileFault fault = script_.Commit();
  if (fault.kind == FileFault::Kind::Rename) {
    if (ok) error = "cannot put the recording in place at " + script_.Path().string() + " (" + fault.why + ")";
    return false;
  }
  if (fault) {
    if (ok) error = "cannot write the recording " + script_.Path().string() + " (the disk may be full)";
    return false;
  }
  return ok;
}

}  // namespace poprange
