// The one writer of script lines, for the recorder (during play) and the
// script formatter alike. Each line is built in a buffer of the writer's own
// and ends in a newline; the view lasts until the next line. Nothing
// allocates, so a game can be recorded as it is played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace poprange {

struct ScriptReading;

class ScriptLines {
 public:
  // The longest line a script may hold, and its newline.
  static constexpr std::size_t kLongestLine = 4096;
  // Loading readings a "clock" line holds at most, well inside a line.
  static constexpr std::size_t kReadingsALine = 16;

  std::string_view Comment(std::string_view text);  // "# text"
  std::string_view Journal(int version);            // "journal V"
  std::string_view Seed(uint32_t seed);
  // "clock R1 R2*N ...": up to kReadingsALine of the loading screen's readings.
  std::string_view Loading(std::span<const ScriptReading> readings);
  // "clock S", "start S" or "step S": word is which.
  std::string_view Seconds(std::string_view word, double seconds);
  std::string_view Mouse(uint64_t frame, int16_t x, int16_t y);
  std::string_view Buttons(uint64_t frame, bool left, bool right);
  std::string_view Key(uint64_t frame, int key);
  // "at N clock R1 R2 ...": the readings the frame makes, in order.
  std::string_view Clock(uint64_t frame, std::span<const double> readings);
  std::string_view Check(uint64_t frame, int16_t score, uint32_t crc);
  std::string_view End(uint64_t frame, bool timeUp);
  // The keys of one wait: "then key NAME" for one, "then type TEXT" for more.
  std::string_view Then(std::span<const int> keys);

 private:
  void Begin();
  void At(uint64_t frame, std::string_view verb);
  void Put(std::string_view text);
  void Put(char c);
  void Number(uint64_t value);
  void Signed(int64_t value);
  void Real(double value);
  std::string_view Finish();

  std::array<char, kLongestLine + 1> line_{};
  std::size_t used_ = 0;
};

}  // namespace poprange
