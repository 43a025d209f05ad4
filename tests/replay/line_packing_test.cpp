/*
 * Checks that script lines packed into shorter ones unpack to the very same bytes. Packed lines
 * open with a control byte and hold steps from the line before: frames as differences, clock
 * readings as counts of neighbouring floats. Made clock lines and recordings go through
 * PackScriptLines and back, while hand-made packed lines test what UnpackScriptLines refuses as
 * malformed or too large. State carries from one packed line to the next, so some bad input needs
 * two lines to show.
 */
#include "replay/line_packing.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>

#include "test_support.hpp"

namespace poprange {
namespace {

// The largest size there is, so the limit on the unpacked text never ends a test that is about
// something else.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Clock lines as the recorder writes them: float readings a frame apart.
std::string ClockLines(int frames, float start) {
  std::string text;
  float reading = start;
  for (int frame = 0; frame < frames; ++frame) {
    char digits[32];
    // Widening a float to double is exact, and to_chars writes the shortest digits that read back
    // as that double. That form takes at most 24 characters, so 32 are enough.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(reading)).ptr;
    const std::string r(digits, end);
    text += "at " + std::to_string(frame) + " clock " + r + " " + r + "\n";
    // Frames 7, 47, 87 and so on get a second line, so the packer also meets other lines between
    // clock lines, and two lines of one frame.
    if (frame % 40 == 7) text += "at " + std::to_string(frame) + " mouse 320 " + std::to_string(frame % 200) + "\n";
    // The sum is rounded to a float each time. Near 36001 floats lie 1/256 apart and 1/30 is about
    // 8.53 of those, so each reading lands 9 steps on.
    reading = static_cast<float>(reading + 1.0 / 30);
  }
  return text;
}

std::string Golden(const char* name) { return testing::ReadText(testing::GoldenDir() / name); }

TEST(LinePacking, AnyTextUnpacksToItselfByteForByte) {
  // The last text contains zero bytes, so its length of 22 is given; without it the string would
  // end at the first zero. The largest 64-bit frame numbers, followed by frame 0, try the
  // differences between frames at their extremes.
  const std::string texts[] = {
      Golden("busy.txt"),
      Golden("place.txt"),
      ClockLines(3000, 36001.3203125f),
      ClockLines(50, 86399.9f),  // readings across midnight...
      "at 0 clock 86399.99609375 0 0.033333335071802139\n",
      "",
      "\n\n",
      "seed 1",  // no line end at the end
      "seed 1\r\nat 0 mouse 1 2\r\nat 1 clock 1.5 1.5\r\n",
      // Numbers the recorder would not have written so stay as they are.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, wrapped
      "at 05 mouse 1 2\nat -0 key a\nat +1 key b\nat 5  clock 1 1\nat 6 clock 1.50 1\nat 7 clock 1e3\nat 8 clock -0 "
      "-1\n",
      "at 9 clock nan inf\nat 10 clock 0.1\nat 11 clock 1 \nat 12 clock\nat 13 clock \nat\nat 14\nat x y\n",
      "at 18446744073709551615 key x\nat 9223372036854775807 key y\nat 0 key z\nat 3 clock 3.4028234663852886e+38\n",
      "at 40 key a\nat 2 key b\nat 1 clock 100 1\n",  // frames and readings going back
      std::string("\x01"
                  "5 key x\n\x02"
                  "1 2\n\x03\x03 kept\n\x01",
                  20),
      std::string("# bytes\0\xff\n at 1 key x\0", 22),
  };
  for (const std::string& text : texts) {
    const UnpackedLines back = UnpackScriptLines(PackScriptLines(text), kNoLimit);
    EXPECT_EQ(back.problem, UnpackedLines::Problem::None) << text.substr(0, 80);
    EXPECT_EQ(back.text, text) << text.substr(0, 80);
  }
}

TEST(LinePacking, ClockLinesShrinkToTheirSteps) {
  const std::string text = ClockLines(2700, 36001.3203125f);
  const std::string packed = PackScriptLines(text);
  EXPECT_LT(packed.size(), text.size() / 5);
  // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
  // and would swallow the 1.
  const std::string last =
      "\n\x02"
      "1 9 0\n";
  EXPECT_TRUE(packed.ends_with(last)) << "one frame on, 9 float steps, then the same reading";
}

TEST(LinePacking, LoadingReadingsShrinkToTheirStepsAndKeepTheirRepeats) {
  const std::string text =
      "clock 36000 36000.0546875 36000.109375*2\nclock 11245.1162109375*17899 11245.1171875\nstart 36001.3203125\n"
      "clock 1.50 1\nclock 1 2*\nclock\nclock 1*2*3\n";
  const std::string packed = PackScriptLines(text);
  // The first number is the bit pattern of the float 36000. The next reading is 0.0546875 higher,
  // which is 14 steps of 1/256, and the repeat count *2 is kept as written.
  EXPECT_EQ(packed.substr(0, packed.find('\n')), std::string("\x04 1192009728 14 14*2"));
  EXPECT_EQ(UnpackScriptLines(packed, kNoLimit).text, text);
  // Layout 1 knew no packed loading lines: a line that starts so is its own.
  const std::string old = std::string("\x04 5\n", 4);
  // The last argument is the layout. Under the default one these same bytes would be taken for a
  // packed line and changed.
  EXPECT_EQ(UnpackScriptLines(old, kNoLimit, 1).text, old);
  for (const char* bad : {"\x04", "\x04 ", "\x04 x", "\x04 -1", "\x04 5  6", "\x04 2139095040"})
    EXPECT_EQ(UnpackScriptLines(bad, kNoLimit).problem, UnpackedLines::Problem::Malformed) << bad;
}

TEST(LinePacking, BadPackedLinesAreMalformed) {
  // Steps add up from line to line. 9223372036854775807 is the largest signed 64-bit number, so
  // the first line reaches it and the next step of 1 goes past the end.
  const std::string cases[] = {
      "\x01",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): "\x01" "5" keeps the 5 out of the escape
      "\x01"
      "5",
      "\x01"
      "x key a",
      "\x01"
      "-1 key a",  // before frame 0
      "\x01"
      "9223372036854775807 key a\n\x01"
      "1 key b",
      "\x02",
      "\x02"
      "5",  // no readings
      "\x02"
      "1 x",
      "\x02"
      "1 -1",  // below the float 0
      "\x02"
      "1 2139095040",  // infinity
      "\x02"
      "1 1\n\x02"
      "1 9223372036854775807",
      "\x02"
      "1  1",
  };
  for (const std::string& packed : cases) {
    const UnpackedLines back = UnpackScriptLines(packed, kNoLimit);
    EXPECT_EQ(back.problem, UnpackedLines::Problem::Malformed) << packed;
    // A failure hands back no part of the text, even where only the second line is bad.
    EXPECT_TRUE(back.text.empty());
  }
}

TEST(LinePacking, UnpackingStopsAtTheLimit) {
  const std::string text = ClockLines(100, 36001.3203125f);
  const std::string packed = PackScriptLines(text);
  // The limit itself still fits: a text of exactly that many bytes unpacks, and one byte less is
  // too large.
  EXPECT_EQ(UnpackScriptLines(packed, text.size()).problem, UnpackedLines::Problem::None);
  EXPECT_EQ(UnpackScriptLines(packed, text.size() - 1).problem, UnpackedLines::Problem::TooLarge);
  // One line of a million readings stops long before it is all written.
  std::string one =
      "\x02"
      "0 1000";
  // Each added " 0" is two bytes that stand for the whole reading again, so a modest packed line
  // can unpack to far more.
  for (int i = 0; i < 1'000'000; ++i) one += " 0";
  const UnpackedLines back = UnpackScriptLines(one, 1000);
  EXPECT_EQ(back.problem, UnpackedLines::Problem::TooLarge);
  // Capacity shows the memory set aside, which the length of the text alone would not.
  EXPECT_LT(back.text.capacity(), 100'000u);
}

}  // namespace
}  // namespace poprange
