#include "script/journal.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/keyboard.hpp"

namespace poprange {

namespace {

constexpr double kDay = 86400.0;

void LoadingLines(std::span<const ScriptReading> readings, ScriptLines& lines, std::string& out) {
  for (std::size_t at = 0; at < readings.size(); at += ScriptLines::kReadingsALine)
    out += lines.Loading(readings.subspan(at));
}

}  // namespace

// --- writing -----------------------------------------------------------------

void JournalWriter::Begin(std::string_view comment) {
  Write(lines_.Comment(comment));
  Write(lines_.Journal(kJournalVersion));
}

void JournalWriter::Header(const RecordingHeader& header, std::optional<uint32_t> seed) {
  seed_ = seed;
  Write(FormatHeaderLines(header));
}

void JournalWriter::Play() { playing_ = true; }

void JournalWriter::Clock(double seconds, uint64_t times) {
  // The port's reading, as it gave it: a reading of 86400 (a float rounded up
  // to midnight) counts as 0 of the next day on the game's clock, and reads
  // back as that.
  const double reading = std::fmod(seconds, kDay);
  if (framesBegun_ == 0) {
    lastReading_ = reading;
    if (playing_) return;  // the start, written as "start"
    while (times > 0) {
      if (loading_.empty() || loading_.back().seconds != reading || loading_.back().times == UINT32_MAX)
        loading_.push_back(ScriptReading{reading, 0});
      const uint64_t n = std::min<uint64_t>(times, UINT32_MAX - loading_.back().times);
      loading_.back().times += static_cast<uint32_t>(n);
      times -= n;
    }
  } else if (framesBegun_ > framesDone_) {
    for (; times > 1; --times) Clock(seconds);
    const uint64_t frame = framesBegun_ - 1;
    if (frameClocks_ < kFrameClockRoom) {
      frameClock_[frameClocks_] = reading;
    } else if (!fault_) {
      fault_ = JournalFault{frame, "frame " + std::to_string(frame) + " read the clock more than " +
                                       std::to_string(kFrameClockRoom) + " times, more than a recording holds"};
    }
    ++frameClocks_;
  }
  // After play nothing that reads the clock decides anything recorded.
}

void JournalWriter::StartLines() {
  if (seed_) Write(lines_.Seed(*seed_));
  for (std::size_t at = 0; at < loading_.size(); at += ScriptLines::kReadingsALine)
    Write(lines_.Loading(std::span<const ScriptReading>(loading_).subspan(at)));
  Write(lines_.Seconds("start", lastReading_));
}

void JournalWriter::FrameBegin(uint64_t frame) {
  framesBegun_ = frame + 1;
  frameClocks_ = 0;
  lastTakeEscape_ = false;
  if (frame != 0) return;
  StartLines();
  for (int key : keysBeforePlay_) Write(lines_.Key(0, key));
  keysBeforePlay_.clear();
}

void JournalWriter::Mouse(const MouseReading& m) {
  if (framesBegun_ == framesDone_) return;  // only a frame's reading is the game's
  const uint64_t frame = framesBegun_ - 1;
  if (frame == 0 || m.x != lastMouse_.x || m.y != lastMouse_.y) Write(lines_.Mouse(frame, m.x, m.y));
  if (frame == 0 || m.left != lastMouse_.left || m.right != lastMouse_.right)
    Write(lines_.Buttons(frame, m.left, m.right));
  lastMouse_ = m;
}

void JournalWriter::Press(int key) {
  if (framesBegun_ == 0) {
    keysBeforePlay_.push_back(key);  // still loading: they wait for frame 0
  } else if (framesBegun_ > framesDone_) {
    Write(lines_.Key(framesDone_, key));
  } else {
    keysAfterPlay_.push_back(key);  // play is over: nothing runs between frames
  }
}

void JournalWriter::Take(std::optional<int> key) {
  if (framesBegun_ > framesDone_) lastTakeEscape_ = key == kKeyEscape;
}

void JournalWriter::FrameEnd(uint64_t frame) {
  ++framesDone_;
  const std::size_t kept = std::min(frameClocks_, kFrameClockRoom);
  Write(lines_.Clock(frame, std::span<const double>(frameClock_.data(), kept)));
}

void JournalWriter::Checked(uint64_t frame, int16_t score, uint32_t crc) {
  lastScore_ = score;
  lastCrc_ = crc;
  if (frame % kCheckEvery != 0) return;
  Write(lines_.Check(frame, score, crc));
  lastChecked_ = frame;
}

std::string JournalWriter::Tail(bool cutShort) const {
  ScriptLines lines;
  std::string out;
  std::vector<int> after = keysAfterPlay_;
  if (framesBegun_ == 0) {
    // No game was played (the sheet was missing): its keys went to the waits.
    if (seed_) out += lines.Seed(*seed_);
    LoadingLines(loading_, lines, out);
    after.insert(after.begin(), keysBeforePlay_.begin(), keysBeforePlay_.end());
    // Ended on the loading screen: Escape ends the replay at its first frame.
    if (cutShort) out += lines.Key(0, kKeyEscape);
  } else {
    if (framesDone_ > 0 && lastChecked_ != framesDone_ - 1) out += lines.Check(framesDone_ - 1, lastScore_, lastCrc_);
    // Ended inside a frame: Escape ends the replay there.
    const bool cut = cutShort && framesBegun_ > framesDone_;
    if (cut) out += lines.Key(framesDone_, kKeyEscape);
    out += lines.End(cut ? framesDone_ : framesDone_ - 1, !cut && !lastTakeEscape_);
  }
  for (const int& key : after) out += lines.Then(std::span<const int>(&key, 1));
  return out;
}

// --- reading -----------------------------------------------------------------

JournalReader::JournalReader(Script script, double defaultStep) : script_(std::move(script)) {
  if (!script_.clock.empty()) now_ = script_.clock.front().seconds;
  step_ = script_.step ? *script_.step : defaultStep;
  for (auto& keys : script_.thenKeys) waits_.push_back(keys);
  EnterFrame(0);
}

float JournalReader::Clock() {
  const bool loading = !playing_ && framesShown_ == 0;
  if (loading && nextLoading_ < script_.clock.size()) {
    const ScriptReading& given = script_.clock[nextLoading_];
    now_ = given.seconds;
    if (++loadingTaken_ >= given.times) {
      ++nextLoading_;
      loadingTaken_ = 0;
    }
  }
  // A given reading also sets the clock, so a script that stops giving them
  // carries on from the last.
  if (frameClockNext_ < frameClock_.size()) now_ = frameClock_[frameClockNext_++];
  const double reading = now_;
  if (loading) now_ += kTick;
  if (now_ >= kDay) now_ -= kDay;
  return static_cast<float>(reading);
}

uint64_t JournalReader::TakeRepeats(uint64_t most) {
  // Only a loading reading given so many times repeats: a frame's readings
  // and the ticking clock move on with every reading.
  const bool loading = !playing_ && framesShown_ == 0;
  if (!loading || loadingTaken_ == 0 || nextLoading_ >= script_.clock.size()) return 0;
  if (frameClockNext_ < frameClock_.size()) return 0;
  const ScriptReading& given = script_.clock[nextLoading_];
  const uint64_t n = std::min<uint64_t>(most, given.times - loadingTaken_);
  loadingTaken_ += static_cast<uint32_t>(n);
  if (loadingTaken_ >= given.times) {
    ++nextLoading_;
    loadingTaken_ = 0;
  }
  return n;
}

void JournalReader::Play() {
  playing_ = true;
  if (script_.start) now_ = *script_.start;
}

void JournalReader::FrameShown(std::vector<int>& keys) {
  ++framesShown_;
  stepPending_ = true;
  // Frame N has just been shown: its keys are pressed before its key poll.
  const uint64_t shown = framesShown_ - 1;
  while (nextKeys_ < script_.frameKeys.size() && script_.frameKeys[nextKeys_].frame <= shown)
    for (int key : script_.frameKeys[nextKeys_++].keys) keys.push_back(key);
  EnterFrame(framesShown_);
}

// Frame N's mouse takes effect once N frames have been shown.
void JournalReader::EnterFrame(uint64_t frame) {
  while (nextMouse_ < script_.mouse.size() && script_.mouse[nextMouse_].frame <= frame) {
    const ScriptMouse& m = script_.mouse[nextMouse_++];
    if (m.x) mouse_.x = *m.x;
    if (m.y) mouse_.y = *m.y;
    if (m.left) mouse_.left = *m.left;
    if (m.right) mouse_.right = *m.right;
  }
}

// Frame N's readings are the ones it makes from its beginning on: the
// drawing's and the time test's, which comes after the frame is shown.
void JournalReader::SelectFrameClock(uint64_t frame) {
  frameClock_ = {};
  frameClockNext_ = 0;
  while (nextClock_ < script_.clocks.size() && script_.clocks[nextClock_].frame <= frame) {
    if (script_.clocks[nextClock_].frame == frame) frameClock_ = script_.Readings(script_.clocks[nextClock_]);
    ++nextClock_;
  }
}

// A frame's time comes as it begins, so that its drawing and its time test
// read the same clock.
void JournalReader::FrameBegin() {
  if (stepPending_) {
    stepPending_ = false;
    now_ += step_;
    if (now_ >= kDay) now_ -= kDay;
  }
  SelectFrameClock(framesShown_);
}

std::optional<std::vector<int>> JournalReader::NextWait() {
  if (waits_.empty()) return std::nullopt;
  std::vector<int> keys = std::move(waits_.front());
  waits_.pop_front();
  return keys;
}

}  // namespace poprange
