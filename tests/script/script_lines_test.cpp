// The one writer of script lines: each line as a recording and a formatted
// script both spell it.
#include "script/script_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.hpp"

namespace poprange {
namespace {

TEST(ScriptLines, EachLineIsSpelledAsAScriptReadsIt) {
  // One writer serves all the cases, so each result is copied into a std::string before the next
  // call is made.
  ScriptLines lines;
  const std::vector<int> one{kKeyEscape}, typed{'h', 'i'};
  // Both readings are exact in binary, so their shortest text is the one expected below.
  const std::vector<double> readings{36000.5, 36000.25};
  const struct {
    std::string written;
    const char* want;
  } cases[] = {
      {std::string(lines.Comment("poprange game")), "# poprange game\n"},
      {std::string(lines.Seed(4294967295u)), "seed 4294967295\n"},
      {std::string(lines.Seconds("start", 36001.3203125)), "start 36001.3203125\n"},
      {std::string(lines.Mouse(0, 639, 0)), "at 0 mouse 639 0\n"},
      {std::string(lines.Buttons(7, true, true)), "at 7 buttons both\n"},
      {std::string(lines.Buttons(7, false, true)), "at 7 buttons right\n"},
      {std::string(lines.Buttons(7, false, false)), "at 7 buttons none\n"},
      {std::string(lines.Key(12, ' ')), "at 12 key space\n"},
      {std::string(lines.Key(12, 300)), "at 12 key other\n"},
      {std::string(lines.Clock(3, readings)), "at 3 clock 36000.5 36000.25\n"},
      {std::string(lines.Check(30, -32768, 0x0000abcd)), "at 30 check -32768 0000abcd\n"},
      {std::string(lines.End(2699, true)), "end 2699 time\n"},
      {std::string(lines.End(5, false)), "end 5 escape\n"},
      {std::string(lines.Then(one)), "then key esc\n"},
      {std::string(lines.Then(typed)), "then type hi\n"},
  };
  // The CRC is padded to eight hex digits, and a key code without a name is written as "other".
  for (const auto& c : cases) EXPECT_EQ(c.written, c.want);
}

TEST(ScriptLines, ALinePastWhatAScriptHoldsIsCutAndStillEnds) {
  ScriptLines lines;
  // Each reading takes nine characters and a blank, so the whole line would need about 10,000.
  const std::vector<double> readings(1000, 12345.678);
  const std::string_view line = lines.Clock(1, readings);
  // The limit counts the text alone; the line end comes on top of it, so even a cut line cannot
  // run into the next.
  EXPECT_EQ(line.size(), ScriptLines::kLongestLine + 1);
  EXPECT_EQ(line.back(), '\n');
}

}  // namespace
}  // namespace poprange
