/*
 * Builds one script line at a time in a fixed buffer. A public method starts the line with Begin,
 * or with At when it opens with a frame number, appends its parts through Put and the number
 * writers, and closes it with Finish, which hands out a view of the buffer. They share used_, the
 * length so far; a line started without resetting it would run on from the previous one.
 */
#include "script/script_lines.hpp"

#include <algorithm>
#include <charconv>

#include "script/script.hpp"

namespace poprange {

void ScriptLines::Begin() { used_ = 0; }

void ScriptLines::At(uint64_t frame, std::string_view verb) {
  Begin();
  Put("at ");
  Number(frame);
  Put(' ');
  Put(verb);
}

void ScriptLines::Put(std::string_view text) {
  // A line past what a script may hold is cut there: no reader takes it anyway.
  const std::size_t n = std::min(text.size(), kLongestLine - used_);
  // used_ is at most kLongestLine here, so the subtraction above can't wrap; once the line is
  // full, n is 0 and further text is dropped.
  text.copy(line_.data() + used_, n);
  used_ += n;
}

void ScriptLines::Put(char c) { Put(std::string_view(&c, 1)); }

void ScriptLines::Number(uint64_t value) {
  // A uint64_t has at most 20 digits, so to_chars can't run out of room and ec needs no look.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ScriptLines::Signed(int64_t value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ScriptLines::Real(double value) {
  // Readings are floats; the shortest double text reads back as exactly the
  // same float, whatever the reader rounds through.
  char digits[32];
  Put(RealText(value, digits));
}

std::string_view ScriptLines::Finish() {
  // line_ has one byte more than Put may fill, so the newline fits even after a cut.
  line_[used_++] = '\n';
  return std::string_view(line_.data(), used_);
}

std::string_view ScriptLines::Comment(std::string_view text) {
  Begin();
  Put("# ");
  Put(text);
  return Finish();
}

std::string_view ScriptLines::Journal(int version) {
  Begin();
  Put("journal ");
  Signed(version);
  return Finish();
}

std::string_view ScriptLines::Loading(std::span<const ScriptReading> readings) {
  Begin();
  Put("clock");
  // first() requires a count within the span, hence the min. Readings past the sixteenth are left
  // out, so a caller with more needs further calls.
  for (const ScriptReading& r : readings.first(std::min(readings.size(), kReadingsALine))) {
    Put(' ');
    Real(r.seconds);
    // {0.5, 3} is written as 0.5*3, while a single reading carries no count.
    if (r.times == 1) continue;
    Put('*');
    Number(r.times);
  }
  return Finish();
}

std::string_view ScriptLines::Seed(uint32_t seed) {
  Begin();
  Put("seed ");
  Number(seed);
  return Finish();
}

std::string_view ScriptLines::Seconds(std::string_view word, double seconds) {
  Begin();
  Put(word);
  Put(' ');
  Real(seconds);
  return Finish();
}

std::string_view ScriptLines::Mouse(uint64_t frame, int16_t x, int16_t y) {
  At(frame, "mouse ");
  Signed(x);
  Put(' ');
  Signed(y);
  return Finish();
}

std::string_view ScriptLines::Buttons(uint64_t frame, bool left, bool right) {
  At(frame, "buttons ");
  Put(left ? (right ? "both" : "left") : (right ? "right" : "none"));
  return Finish();
}

std::string_view ScriptLines::Key(uint64_t frame, int key) {
  At(frame, "key ");
  Put(KeyName(key));
  return Finish();
}

std::string_view ScriptLines::Clock(uint64_t frame, std::span<const double> readings) {
  At(frame, "clock");
  for (double r : readings) {
    Put(' ');
    Real(r);
  }
  return Finish();
}

std::string_view ScriptLines::Check(uint64_t frame, int16_t score, uint32_t crc) {
  static constexpr char kHex[] = "0123456789abcdef";
  At(frame, "check ");
  Signed(score);
  Put(' ');
  // Highest four bits first, with leading zeros kept: 0x1f becomes 0000001f.
  for (int i = 0; i < 8; ++i) Put(kHex[(crc >> (28 - 4 * i)) & 15]);
  return Finish();
}

std::string_view ScriptLines::End(uint64_t frame, bool timeUp) {
  Begin();
  Put("end ");
  Number(frame);
  Put(timeUp ? " time" : " escape");
  return Finish();
}

std::string_view ScriptLines::Then(std::span<const int> keys) {
  Begin();
  // A lone key goes by its name, which also covers keys without a character, such as Escape;
  // otherwise each code is written as one char.
  if (keys.size() == 1) {
    Put("then key ");
    Put(KeyName(keys[0]));
  } else {
    Put("then type ");
    for (int key : keys) Put(static_cast<char>(key));
  }
  return Finish();
}

}  // namespace poprange
