// The journal read back gives each item as it was written: what the port
// hands a replay is what passed the input path.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/keyboard.hpp"
#include "script/journal.hpp"
#include "script/script.hpp"

namespace poprange {
namespace {

struct Text final : JournalSink {
  void Write(std::string_view text) override { all.append(text); }
  std::string all;
};

Script Parsed(const std::string& text) {
  ScriptParse parse = ParseScript(text);
  EXPECT_FALSE(parse.error) << parse.error->message << " in\n" << text;
  return parse.script;
}

TEST(Journal, WhatIsWrittenAsItPassesIsReadBackItemByItem) {
  // The loading screen's spin (a reading taken again and again), the seed
  // from the clock, keys on the loading screen, in a frame and after play.
  const std::vector<double> loading = {36000.5, 36000.5, 36000.5, 36000.75, 36001, 36001};
  const std::vector<std::vector<double>> frames = {
      {36001.25, 36001.25}, {36001.5, 36001.5, 36001.625}, {86399.5, 86400.5}};
  const std::vector<MouseReading> mice = {{10, 20, false, false}, {10, 20, true, false}, {639, 199, false, true}};
  Text text;
  JournalWriter writer(text);
  writer.Begin("a game");
  for (double r : loading) writer.Clock(r);
  writer.Press('a');
  writer.Header(RecordingHeader{}, std::nullopt);
  writer.Play();
  writer.Clock(36001.125);
  for (uint64_t f = 0; f < frames.size(); ++f) {
    writer.FrameBegin(f);
    writer.Mouse(mice[f]);
    for (double r : frames[f]) writer.Clock(r);
    if (f == 1) writer.Press('b');
    writer.Take(std::nullopt);
    writer.FrameEnd(f);
    writer.Checked(f, static_cast<int16_t>(10 * f), 0xabc0u + static_cast<uint32_t>(f));
  }
  writer.Press('c');
  writer.Press(kKeyEnter);
  EXPECT_FALSE(writer.Fault());
  const Script script = Parsed(text.all + writer.Tail(false));
  EXPECT_EQ(script.journal, kJournalVersion);
  EXPECT_FALSE(script.seed) << "seeded from the clock: the first reading is the seed's";
  EXPECT_EQ(script.clock, (std::vector<ScriptReading>{{36000.5, 3}, {36000.75, 1}, {36001, 2}}));
  ASSERT_TRUE(script.end);
  EXPECT_EQ(script.end->frame, 2u);
  EXPECT_TRUE(script.end->timeUp);
  ASSERT_EQ(script.checks.size(), 2u) << "frame 0's and the last";
  EXPECT_EQ(script.checks[1].crc, 0xabc2u);

  JournalReader reader(script);
  for (double r : loading) EXPECT_EQ(reader.Clock(), static_cast<float>(r));
  reader.Play();
  EXPECT_EQ(reader.Clock(), 36001.125f) << "the start";
  std::vector<int> keys;
  for (uint64_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    reader.FrameBegin();
    EXPECT_EQ(reader.Mouse(), mice[f]);
    for (double r : frames[f]) EXPECT_EQ(reader.Clock(), static_cast<float>(std::fmod(r, 86400.0)));
    keys.clear();
    reader.FrameShown(keys);
    EXPECT_EQ(keys, f == 0 ? std::vector<int>{'a'} : f == 1 ? std::vector<int>{'b'} : std::vector<int>{});
  }
  EXPECT_EQ(reader.NextWait(), std::vector<int>{'c'});
  EXPECT_EQ(reader.NextWait(), std::vector<int>{kKeyEnter});
  EXPECT_FALSE(reader.NextWait());

  // Written again from what it reads, the journal is the same text.
  EXPECT_EQ(FormatScript(script), FormatScript(Parsed(FormatScript(script))));
}

TEST(Journal, AFrameThatReadsMoreThanALineHoldsIsAFaultNotADrop) {
  Text text;
  JournalWriter writer(text);
  writer.Header(RecordingHeader{}, 7);
  writer.Play();
  writer.Clock(100);
  writer.FrameBegin(0);
  for (std::size_t i = 0; i <= JournalWriter::kFrameClockRoom; ++i) writer.Clock(100.5);
  writer.FrameEnd(0);
  ASSERT_TRUE(writer.Fault());
  EXPECT_EQ(writer.Fault()->frame, 0u);
  EXPECT_NE(writer.Fault()->why.find("read the clock more than 4 times"), std::string::npos) << writer.Fault()->why;
  EXPECT_EQ(Parsed(text.all).seed, 7u) << "a seed given is stated";
}

TEST(Journal, TheLoadingLineReadsItsRepeatsAndRefusesWhatIsNoReading) {
  EXPECT_EQ(Parsed("clock 1.5*3 2\nclock 2.5\n").clock, (std::vector<ScriptReading>{{1.5, 3}, {2, 1}, {2.5, 1}}));
  for (const char* bad : {"clock 1.5*0\n", "clock 1.5*\n", "clock *2\n", "clock 86400\n", "clock\n", "journal 3\n"})
    EXPECT_TRUE(ParseScript(bad).error) << bad;
}

// A busy wait takes a run of one loading reading at once: the readings it
// stands for are the ones a reading at a time gives, it never runs past a
// run's end or into the ticking clock after the last, and written back as a
// count they make the lines that reading them one at a time makes.
TEST(Journal, ARunOfOneReadingIsTakenAtOnceAsItWouldBeOneByOne) {
  const std::string loading = "clock 1.5*5 2*3 2*2 7\n";
  JournalReader single(Parsed(loading)), runs(Parsed(loading));
  std::vector<double> one, many;
  Text sink;
  JournalWriter oneWriter(sink), manyWriter(sink);
  for (int i = 0; i < 14; ++i) {
    one.push_back(single.Clock());
    oneWriter.Clock(one.back());
  }
  for (const uint64_t most : {0ULL, 2ULL, 99ULL, 99ULL, 1ULL, 99ULL, 99ULL, 99ULL}) {
    many.push_back(runs.Clock());
    const uint64_t n = runs.TakeRepeats(most);
    EXPECT_LE(n, most);
    many.insert(many.end(), n, many.back());
    manyWriter.Clock(many.back(), 1 + n);
  }
  while (many.size() < one.size()) {
    many.push_back(runs.Clock());
    manyWriter.Clock(many.back());
  }
  EXPECT_EQ(many, one);
  EXPECT_EQ(runs.TakeRepeats(99), 0u) << "the clock ticks on after the last reading given";
  EXPECT_EQ(manyWriter.Tail(false), oneWriter.Tail(false));
  EXPECT_NE(oneWriter.Tail(false).find("clock 1.5*5 2*5 7 7.054"), std::string::npos) << oneWriter.Tail(false);
}

}  // namespace
}  // namespace poprange
