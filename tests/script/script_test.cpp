/*
 * Checks the text form of a script in both directions and then the headless platform that plays
 * one. ParseScript yields either a script or an error with its line number, and FormatScript turns
 * a script back into text in a settled order. The platform tests hand a script to HeadlessPlatform
 * and drive it through a Machine, where beginning and presenting frames decides when the clock
 * moves and when mouse and key events arrive.
 */
#include <gtest/gtest.h>

#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "script/script.hpp"

namespace poprange {
namespace {

TEST(Script, ReadsEveryKindOfLine) {
  // Comment lines count in the numbering: the bad mouse line is the fifth, after the comment,
  // seed, clock and step.
  const ScriptParse p = ParseScript(
      "# a comment\n"
      "seed 42\nclock 100.5\nstep 0.02\n"
      "at 3 mouse 640 10\n");
  ASSERT_TRUE(p.error);  // 640 is past the driver's range
  EXPECT_EQ(p.error->line, 5);

  const ScriptParse q = ParseScript(
      "seed 42\nclock 100.5\nstep 0.02\n"
      "at 5 buttons both\n"
      "at 3 mouse 639 199\n"
      "at 7 key esc\nat 7 type Hi, you\n"
      "at 9 clock 1.5 1.75\n"
      "then key enter\nthen type ALICE\n");
  ASSERT_FALSE(q.error) << q.error->message;
  const Script& s = q.script;
  EXPECT_EQ(s.seed, 42u);
  EXPECT_EQ(s.clock, (std::vector<ScriptReading>{{100.5, 1}}));
  EXPECT_DOUBLE_EQ(*s.step, 0.02);
  ASSERT_EQ(s.mouse.size(), 2u);
  EXPECT_EQ(s.mouse[0].frame, 3u);  // put in frame order
  EXPECT_EQ(*s.mouse[0].x, 639);
  EXPECT_TRUE(*s.mouse[1].left && *s.mouse[1].right);
  // Two key lines for the same frame stay two entries, in the order written. The text after "type"
  // runs to the end of the line, so the comma and the space become keys too.
  ASSERT_EQ(s.frameKeys.size(), 2u);
  EXPECT_EQ(s.frameKeys[0].keys, std::vector<int>{kKeyEscape});
  EXPECT_EQ(s.frameKeys[1].keys, (std::vector<int>{'H', 'i', ',', ' ', 'y', 'o', 'u'}));
  ASSERT_EQ(s.clocks.size(), 1u);
  // The begin and end come from two calls, so Readings has to give a view of the same storage both
  // times, not a fresh copy.
  EXPECT_EQ(std::vector<double>(s.Readings(s.clocks[0]).begin(), s.Readings(s.clocks[0]).end()),
            (std::vector<double>{1.5, 1.75}));
  // Each "then" line is one entry, however many keys it types.
  ASSERT_EQ(s.thenKeys.size(), 2u);
  EXPECT_EQ(s.thenKeys[1].size(), 5u);
}

TEST(Script, RefusesBadLinesWithTheirNumber) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"at -1 key esc", "negative frame"},
      {"at 99999999999999999999 key esc", "frame too large to hold"},
      {"at 1 mouse 10", "mouse without y"},
      {"at 1 mouse 10 20 30", "extra word"},
      {"at 1 buttons middle", "no such button"},
      {"at 1 key F1", "unknown key"},
      {"at 1 type", "type without text"},
      {"at 1 jump", "unknown verb"},
      {"seed -3", "negative seed"},
      {"seed 4294967296", "seed past 32 bits"},
      {"clock 1e400", "clock not finite"},
      {"step nan", "step not a number"},
      {"hello", "unknown word"},
      {"then wait", "then without key or type"},
      {"at 1 check 5", "check without its CRC"},
      {"at 1 check 5 1234567", "CRC of seven digits"},
      {"at 1 check 5 1234567g", "CRC not hex"},
      {"at 1 check 5 12345678 x", "check with an extra word"},
      {"at 1 check 40000 12345678", "score past 16 bits"},
      {"end 5", "end without how"},
      {"end 5 quit", "end neither time nor escape"},
      {"end x time", "end without a frame"},
      {"theme", "theme without a name"},
  };
  for (const auto& c : cases) {
    // The good seed line and the blank line put each bad line third, which shows that blank lines
    // are counted as well.
    const ScriptParse p = ParseScript(std::string("seed 1\n\n") + c.line + "\n");
    ASSERT_TRUE(p.error) << c.why;
    EXPECT_EQ(p.error->line, 3) << c.why;
    EXPECT_FALSE(p.error->message.empty()) << c.why;
  }
}

TEST(Script, FormatReadsBackAsTheSameScript) {
  const char* text =
      "seed 7\nclock 3600.25\nstep 0.033333333333333333\n"
      "at 0 mouse 320 100\nat 2 buttons left\nat 4 key space\nat 4 clock 3600.5 3600.5\n"
      "then key enter\n";
  const ScriptParse a = ParseScript(text);
  ASSERT_FALSE(a.error);
  const std::string formatted = FormatScript(a.script);
  const ScriptParse b = ParseScript(formatted);
  ASSERT_FALSE(b.error) << formatted;
  // The step has more digits than a double keeps, so the second writing is compared with the first
  // and not with the text above. An item the writer dropped would be missing from both, which is
  // why the seed and the clock count are looked at on their own.
  EXPECT_EQ(FormatScript(b.script), formatted);
  EXPECT_EQ(b.script.seed, 7u);
  EXPECT_EQ(b.script.clocks[0].count, 2u);
}

TEST(Script, EveryKeyAPortGivesHasANameThatReadsBack) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {kKeyEscape, "esc"},
      {kKeyEnter, "enter"},
      {kKeyBackspace, "backspace"},
      {' ', "space"},
      {kKeyLeft, "left"},
      {kKeyRight, "right"},
      {kKeyOther, "other"},
      {'a', "a"},
      {'#', "#"},
      {'~', "~"},
      // The PC's other characters, by their bytes, in UTF-8 as printed.
      {kKeyPc + 0x81, "\xC3\xBC"},
      {kKeyPc + 0x9C, "\xC2\xA3"},
      {kKeyPc + 0x15, "\xC2\xA7"},
      {kKeyPc + 0xE1, "\xC3\x9F"},
  };
  // Each name goes four ways: code to name, name to code, parsed in both an "at" and a "then"
  // line, and written back unchanged. For '#' this means that the sign starting a comment line is
  // still read as a key here.
  for (const auto& c : cases) {
    EXPECT_EQ(KeyName(c.code), c.name);
    EXPECT_EQ(KeyFromName(c.name), c.code) << c.name;
    const ScriptParse p = ParseScript(std::string("at 3 key ") + c.name + "\nthen key " + c.name + "\n");
    ASSERT_FALSE(p.error) << c.name;
    EXPECT_EQ(p.script.frameKeys.at(0).keys, std::vector<int>{c.code}) << c.name;
    EXPECT_EQ(FormatScript(p.script), std::string("at 3 key ") + c.name + "\nthen key " + c.name + "\n");
  }
  // Older recordings wrote a key without a character as a NUL byte; they still read.
  const ScriptParse old = ParseScript(std::string("at 3 key \0\nthen key \0\n", 22));
  ASSERT_FALSE(old.error) << old.error->message;
  // The text above is given its length, 11 bytes for each of the two lines, because a plain C
  // string would end at the first NUL.
  EXPECT_EQ(old.script.frameKeys.at(0).keys, std::vector<int>{kKeyOther});
  EXPECT_EQ(old.script.thenKeys.at(0), std::vector<int>{kKeyOther});
  // Codes no port gives are written as a key without a character, never as a
  // raw byte that would break the line.
  for (int code : {1, 10, 127, 200, 1000, kKeyPc, kKeyNotPc + 0xD8}) EXPECT_EQ(KeyName(code), "other") << code;
  // A character the PC has not is no key's name.
  EXPECT_EQ(KeyFromName("\xC3\x98"), std::nullopt);
}

TEST(Script, ChecksAndTheEndReadBackInFrameOrder) {
  const char* text =
      "at 30 check -20 0000abcd\nat 0 mouse 1 2\nat 0 check 10 FFFFFFFF\nat 30 key q\n"
      "end 31 escape\nthen key x\n";
  const ScriptParse a = ParseScript(text);
  ASSERT_FALSE(a.error) << a.error->message;
  ASSERT_EQ(a.script.checks.size(), 2u);
  EXPECT_EQ(a.script.checks[0].frame, 0u);
  EXPECT_EQ(a.script.checks[0].score, 10);
  EXPECT_EQ(a.script.checks[0].crc, 0xFFFFFFFFu);
  EXPECT_EQ(a.script.checks[1].score, -20);
  ASSERT_TRUE(a.script.end);
  EXPECT_EQ(a.script.end->frame, 31u);
  EXPECT_FALSE(a.script.end->timeUp);
  // The input has frame 30 before frame 0 and a check before the key of its own frame. Written
  // back, frames ascend, the key line comes before the check line within frame 30, and the CRC is
  // in lower case.
  EXPECT_EQ(FormatScript(a.script),
            "at 0 mouse 1 2\nat 0 check 10 ffffffff\nat 30 key q\nat 30 check -20 0000abcd\n"
            "end 31 escape\nthen key x\n");
  // Even an identical second end is refused.
  const ScriptParse twice = ParseScript("end 3 time\nend 3 time\n");
  ASSERT_TRUE(twice.error);
  EXPECT_EQ(twice.error->message, "the end is stated twice");
}

TEST(HeadlessPlatform, ClockTicksUntilTheFirstFrameThenStepsPerFrame) {
  Script s;
  s.clock = {{100.0, 1}};
  s.step = 0.5;
  HeadlessPlatform port(s);
  Machine p{port};
  EXPECT_FLOAT_EQ(port.Clock(), 100.0f);
  EXPECT_NEAR(port.Clock(), 100.055, 1e-4);  // a busy wait sees time pass
  const double before = port.Now();
  p.PresentFrame();
  const float a = port.Clock(), b = port.Clock();
  EXPECT_EQ(a, b);  // during play only frames move it
  p.BeginFrame();   // the next frame begins
  // The step is measured with Now, a double: floats near 100 lie about 0.0000076 apart, too coarse
  // for this tolerance.
  EXPECT_NEAR(port.Now(), before + 0.5, 1e-9);
}

TEST(HeadlessPlatform, FrameEventsArriveWhenTheirFrameBegins) {
  const ScriptParse parse = ParseScript("at 0 mouse 100 50\nat 2 mouse 200 60\nat 2 buttons right\nat 1 key x\n");
  ASSERT_FALSE(parse.error);
  HeadlessPlatform port(parse.script);
  Machine p{port};
  p.BeginFrame();
  EXPECT_EQ(p.ReadMouse(), (MouseReading{100, 50, false, false}));
  p.PresentFrame();  // frame 0 shown
  // The key belongs to frame 1 and must not show up a frame early.
  EXPECT_FALSE(p.PollKey());
  p.PresentFrame();  // frame 1 shown: its key is there for its poll
  EXPECT_EQ(p.PollKey(), 'x');
  p.PresentFrame();  // frame 1 shown, frame 2 reads the mouse
  // Position and button come from two separate lines for frame 2 and arrive as one reading.
  EXPECT_EQ(p.ReadMouse(), (MouseReading{200, 60, false, true}));
}

TEST(HeadlessPlatform, AWaitNeedsANewKeyAndLeavesIt) {
  HeadlessPlatform port;
  Machine p{port};
  p.keys.Push('a');  // already waiting: does not end the wait
  port.AddThenKeys({'b'});
  // The scripted 'b' ends the wait but is not consumed by it. It stays queued behind 'a', so the
  // two polls below return them in that order.
  RunToEnd(p, p.WaitForKey(""));
  EXPECT_EQ(p.PollKey(), 'a');
  EXPECT_EQ(p.PollKey(), 'b');
  // With no scripted key left, the wait has to end with InputEnded instead of running on for ever.
  EXPECT_EQ(RunToEnd(p, p.WaitForKey("")), Flow::InputEnded);
  EXPECT_TRUE(port.RanOutOfKeys());
}

}  // namespace
}  // namespace poprange
