// Recording and replaying: a recorded game replays to the same frames, picture
// and table; the headless clock gives a frame the readings recorded for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "machine/host.hpp"
#include "poprange/version.hpp"
#include "replay/sha256.hpp"
#include "startup/test_sheet.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using replaytest::GameRun;
using replaytest::PlayScript;
using replaytest::ReadLines;
using testing::ReadText;

// A table whose tenth score is -1, so that even a game without a hit earns a place.
void WriteLowTable(const std::filesystem::path& dataDir, const std::string& theme) {
  std::filesystem::create_directories(dataDir / "high");
  std::ofstream out(dataDir / "high" / (theme + ".dat"), std::ios::binary);
  for (int i = 0; i < 10; ++i) out << "OLD" << i << "\r\n" << (i < 9 ? " 50 " : "-1 ") << "\r\n";
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(Replay, ARecordedGameReplaysToTheSameFramesPictureAndTable) {
  const auto dir = testing::ScratchDir("replay_roundtrip");
  const auto first = dir / "first", second = dir / "second";
  for (const auto& d : {first, second}) {
    testing::WriteTestSheet(d, "TEST");
    WriteLowTable(d, "TEST");
  }
  const std::string play =
      "seed 11\nclock 50000.7\n"
      "at 0 mouse 320 100\nat 3 buttons left\nat 60 mouse 101 33\nat 90 buttons none\n"
      "at 100 key x\nat 101 type yz\n";
  // Keys during play change nothing but what is taken, so a probe finds the last frame.
  const uint64_t last =
      PlayScript(first, "TEST", play + "then key space\nthen key space\n").platform->FramesShown() - 1;
  WriteLowTable(first, "TEST");
  ASSERT_GT(last, 2000u);

  // Two keys in the frame before the last: one is taken, one waits in the
  // buffer through the wait and becomes the name's first letter. C ends the
  // wait and stays too; D and E come in one go, the backspace takes E.
  const std::string script = play + "at " + std::to_string(last - 1) + " type AB\n" +
                             "then key C\nthen type DE\nthen key backspace\nthen key enter\nthen key space\n";
  const GameRun a = PlayScript(first, "TEST", script, (dir / "a.jsonl").string(), (dir / "a.txt").string());
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.platform->FramesShown(), last + 1);
  EXPECT_FALSE(testing::TemporaryLeftBeside(dir / "a.txt"));

  const std::string recording = ReadText(dir / "a.txt");
  const GameRun b = PlayScript(second, "TEST", recording, (dir / "b.jsonl").string(), (dir / "b.txt").string());
  EXPECT_EQ(b.status, a.status);
  const auto traceA = ReadLines(dir / "a.jsonl"), traceB = ReadLines(dir / "b.jsonl");
  ASSERT_EQ(traceA.size(), last + 2);
  EXPECT_EQ(traceA.back(), traceB.back());
  EXPECT_TRUE(traceA == traceB) << "every frame replays";
  EXPECT_EQ(a.PictureCrc(), b.PictureCrc());
  const std::string tableA = ReadText(first / "high" / "TEST.dat");
  EXPECT_EQ(tableA, ReadText(second / "high" / "TEST.dat"));
  EXPECT_EQ(tableA.substr(0, 7), "OLD0\r\n ") << "the new 0 goes below the 50s";
  EXPECT_NE(tableA.find("BCD\r\n 0 \r\n"), std::string::npos) << tableA;

  // The recording says where each key was pressed, and one wait key a line;
  // recording the replay gives the same recording again.
  const auto lines = ReadLines(dir / "a.txt");
  EXPECT_EQ(LinesStartingWith(lines, "seed "), std::vector<std::string>{"seed 11"});
  EXPECT_EQ(LinesStartingWith(lines, "start ").size(), 1u);
  const std::string l1 = "at " + std::to_string(last - 1) + " key ";
  EXPECT_EQ(LinesStartingWith(lines, "at 100 key "), std::vector<std::string>{"at 100 key x"});
  EXPECT_EQ(LinesStartingWith(lines, "at 101 key "), (std::vector<std::string>{"at 101 key y", "at 101 key z"}));
  EXPECT_EQ(LinesStartingWith(lines, l1), (std::vector<std::string>{l1 + "A", l1 + "B"}));
  EXPECT_EQ(LinesStartingWith(lines, "then "),
            (std::vector<std::string>{"then key C", "then key D", "then key E", "then key backspace", "then key enter",
                                      "then key space"}));
  EXPECT_EQ(LinesStartingWith(lines, "at " + std::to_string(last) + " clock ").size(), 1u);
  EXPECT_EQ(ReadText(dir / "b.txt"), recording);
}

TEST(Replay, TheRecordingSaysWhereAndWhatWasPlayedAndKeepsSmall) {
  const auto dir = testing::ScratchDir("replay_header");
  testing::WriteTestSheet(dir, "TEST");
  WriteLowTable(dir, "TEST");
  const std::string play =
      "seed 5\nat 0 mouse 320 100\nat 3 buttons left\nat 60 buttons none\n"
      "then key A\nthen key enter\nthen key space\n";
  const GameRun run =
      PlayScript(dir, "TEST", play, (dir / "a.jsonl").string(), (dir / "a.txt").string(), (dir / "a.rec").string());
  ASSERT_EQ(run.status, 0);
  const std::string text = ReadText(dir / "a.txt"), packed = ReadText(dir / "a.rec");
  EXPECT_TRUE(DecodeRecording(packed, "a.rec").script == text) << "--record keeps the same script compressed";
  EXPECT_LT(packed.size() * 10, text.size());

  const ScriptParse parse = ParseScript(text);
  ASSERT_FALSE(parse.error) << parse.error->message;
  const Script& s = parse.script;
  EXPECT_EQ(s.header.version, POPRANGE_VERSION);
  EXPECT_EQ(s.header.theme, "TEST");
  ASSERT_TRUE(s.header.played);
  EXPECT_EQ(s.header.played->size(), 19u) << *s.header.played;
  std::string error;
  EXPECT_EQ(s.header.sheet, Sha256OfFile(dir / "gfx" / "TEST.bmp", error));
  ASSERT_EQ(s.header.table.size(), 10u) << "the table as it was before the game";
  EXPECT_EQ(s.header.table[0], (TableRow{50, "OLD0"}));
  EXPECT_EQ(s.header.table[9], (TableRow{-1, "OLD9"}));

  // A check every 30 frames and one for the last; each is the CRC-32 of the
  // trace's frame lines so far, and the end is where the time ran out.
  const uint64_t last = run.platform->FramesShown() - 1;
  ASSERT_TRUE(s.end);
  EXPECT_EQ(s.end->frame, last);
  EXPECT_TRUE(s.end->timeUp);
  ASSERT_EQ(s.checks.size(), last / 30 + 2);
  EXPECT_EQ(s.checks[1].frame, 30u);
  EXPECT_EQ(s.checks.back().frame, last);
  EXPECT_EQ(s.checks.back().score, run.ctx->state.score);
  const auto trace = ReadLines(dir / "a.jsonl");
  uLong crc = 0;
  std::size_t next = 0;
  for (uint64_t frame = 0; frame <= last; ++frame) {
    const std::string line = trace.at(frame + 1) + "\n";
    crc = crc32(crc, reinterpret_cast<const Bytef*>(line.data()), static_cast<uInt>(line.size()));
    if (next < s.checks.size() && s.checks[next].frame == frame) {
      EXPECT_EQ(s.checks[next++].crc, crc) << frame;
    }
  }
  EXPECT_EQ(next, s.checks.size());
}

TEST(Replay, AReplayStartsOnTheSameDayOfTheGamesClock) {
  const struct {
    const char* clock;
    const char* why;
    bool nextDay;
  } cases[] = {
      {"3", "a start in the first ten seconds of the day", false},
      {"86399.5", "a start-up across midnight", true},
      {"86395", "a game across midnight", true},
  };
  const auto dir = testing::ScratchDir("replay_midnight");
  testing::WriteTestSheet(dir, "TEST");
  for (const auto& c : cases) {
    const std::string script = std::string("seed 9\nclock ") + c.clock + "\nat 0 mouse 320 100\nat 400 key esc\n";
    const GameRun a = PlayScript(dir, "TEST", script, (dir / "a.jsonl").string(), (dir / "a.txt").string());
    ASSERT_EQ(a.status, 0) << c.why;
    const GameRun b = PlayScript(dir, "TEST", ReadText(dir / "a.txt"), (dir / "b.jsonl").string());
    const auto traceA = ReadLines(dir / "a.jsonl");
    EXPECT_EQ(traceA.size(), 402u) << c.why;
    EXPECT_TRUE(traceA == ReadLines(dir / "b.jsonl")) << c.why;
    EXPECT_EQ(a.ctx->machine.FrameRead().clock[1] >= 86400, c.nextDay) << c.why;
  }
}

TEST(Replay, TheHeadlessClockGivesEachFrameItsOwnReadings) {
  const ScriptParse parse = ParseScript("clock 100\nstart 200.5\nstep 0.5\nat 0 clock 201 202\nat 1 clock 203.25\n");
  ASSERT_FALSE(parse.error);
  HeadlessPlatform p(parse.script);
  // The loading screen: time passes with every reading, untouched by frame 0's list.
  EXPECT_FLOAT_EQ(p.Clock(), 100.0f);
  EXPECT_NEAR(p.Clock(), 100.055, 1e-4);
  Keyboard keys;
  p.PlayBegins();
  EXPECT_EQ(p.Clock(), 200.5f);  // the game's start
  EXPECT_EQ(p.Clock(), 200.5f);  // and no more loading ticks
  p.FrameBegins();               // frame 0 begins
  EXPECT_EQ(p.Clock(), 201.0f);  // its drawing
  p.FrameShown(keys);
  EXPECT_EQ(p.Clock(), 202.0f);  // its time test, after it is shown
  p.FrameBegins();               // frame 1
  EXPECT_EQ(p.Clock(), 203.25f);
  EXPECT_EQ(p.Clock(), 203.25f) << "past the list the clock carries on from its last reading";
  p.FrameShown(keys);
  p.FrameBegins();  // frame 2 has no list: one step on
  EXPECT_EQ(p.Clock(), 203.75f);
}

// A window closed in the middle of a frame, while it was shown.
class ClosingPlatform : public HeadlessPlatform {
 public:
  ClosingPlatform(Script s, uint64_t frame) : HeadlessPlatform(std::move(s)), frame_(frame) {}
  void TakeEvents(EventSink& sink) override {
    if (FramesShown() == frame_ + 1 && began_ > frame_) sink.Take(PortEvent{.kind = PortEvent::Kind::Quit});
  }
  void FrameBegins() override {
    ++began_;
    HeadlessPlatform::FrameBegins();
  }

 private:
  uint64_t frame_;
  uint64_t began_ = 0;
};

// The sheet is read once, when the run is planned: the game plays those
// bytes and its recording names them, whatever happens to the file after.
TEST(Replay, TheRecordingNamesTheSheetAsItWasReadForTheGame) {
  const auto dir = testing::ScratchDir("replay_sheet_read_once");
  testing::WriteTestSheet(dir, "TEST");
  const std::string played = ReadText(dir / "gfx" / "TEST.bmp");
  const ScriptParse parse = ParseScript("seed 2\nat 5 key esc\n");
  ASSERT_FALSE(parse.error);
  Options options;
  options.dataDir = dir.string();
  options.themeWords = "TEST";
  options.recordText = (dir / "game.txt").string();
  const RunPlan plan = PlanWith(options, parse.script);
  ASSERT_EQ(plan.digest, Sha256Of(played));
  std::filesystem::remove(dir / "gfx" / "TEST.bmp");

  HeadlessPlatform platform(parse.script);
  auto ctx = std::make_unique<Context>(platform);
  EXPECT_EQ(ExitStatus(RunToEnd(ctx->machine, RunProgram(plan, *ctx))), 0);
  EXPECT_EQ(platform.FramesShown(), 6u) << "the game was played";
  const ScriptParse recorded = ParseScript(ReadText(dir / "game.txt"));
  ASSERT_FALSE(recorded.error);
  EXPECT_EQ(recorded.script.header.sheet, Sha256Of(played));
}

TEST(Replay, ARunEndedFromOutsideReplaysToWhereItEnded) {
  const auto dir = testing::ScratchDir("replay_cut_short");
  testing::WriteTestSheet(dir, "TEST");
  {
    Script script;
    script.seed = 4;
    ClosingPlatform platform(script, 5);
    auto ctx = std::make_unique<Context>(platform);
    Options options;
    options.dataDir = dir.string();
    options.themeWords = "TEST";
    options.seed = 4;
    options.recordText = (dir / "closed.txt").string();
    EXPECT_EQ(RunToEnd(ctx->machine, RunProgram(PlanWith(options, script), *ctx)).flow, Flow::Quit);
  }
  const auto lines = ReadLines(dir / "closed.txt");
  EXPECT_EQ(LinesStartingWith(lines, "at 5 key "), std::vector<std::string>{"at 5 key esc"});
  const GameRun replay = PlayScript(dir, "TEST", ReadText(dir / "closed.txt"));
  EXPECT_EQ(replay.status, 0);
  EXPECT_EQ(replay.platform->FramesShown(), 6u);

  // Without a sheet there is no game: the key goes to the message's wait.
  const GameRun missing = PlayScript(dir, "NOSUCH", "then key q\n", {}, (dir / "missing.txt").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(LinesStartingWith(ReadLines(dir / "missing.txt"), "then "), std::vector<std::string>{"then key q"});
  const GameRun again = PlayScript(dir, "NOSUCH", ReadText(dir / "missing.txt"));
  EXPECT_EQ(again.status, 1);
  EXPECT_FALSE(again.platform->RanOutOfKeys());
  EXPECT_EQ(again.PictureCrc(), missing.PictureCrc());
}

TEST(Replay, KeysWithoutACharacterAreRecordedByTheirNames) {
  const auto dir = testing::ScratchDir("replay_key_names");
  testing::WriteTestSheet(dir, "TEST");
  const std::string script =
      "seed 3\nat 0 mouse 320 100\nat 5 key other\nat 6 key left\nat 6 key right\nat 9 key esc\n";
  const GameRun a = PlayScript(dir, "TEST", script, {}, (dir / "a.txt").string());
  ASSERT_EQ(a.status, 0);
  const std::string recording = ReadText(dir / "a.txt");
  EXPECT_EQ(recording.find('\0'), std::string::npos) << "a key without a character was written as a NUL byte";
  const auto lines = ReadLines(dir / "a.txt");
  EXPECT_EQ(LinesStartingWith(lines, "at 5 key "), std::vector<std::string>{"at 5 key other"});
  EXPECT_EQ(LinesStartingWith(lines, "at 6 key "), (std::vector<std::string>{"at 6 key left", "at 6 key right"}));
  const GameRun b = PlayScript(dir, "TEST", recording);
  EXPECT_EQ(b.platform->FramesShown(), a.platform->FramesShown());
  EXPECT_EQ(b.PictureCrc(), a.PictureCrc());
}

TEST(Replay, ARecordingThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  const auto dir = testing::ScratchDir("replay_unwritable");
  testing::WriteTestSheet(dir, "TEST");
  const GameRun run = PlayScript(dir, "TEST", "at 0 key esc\n", {}, (dir / "none" / "r.txt").string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.platform->FramesShown(), 0u);
}

// --- golden games -------------------------------------------------------------
// Scripts recorded once, replayed on the fixture sheet against their
// expected end: the status, the frames shown, the last trace line, a CRC-32
// of the last picture (8-bit RGB) and of the table file. Set
// POPRANGE_UPDATE_GOLDEN=1 to write the expectations afresh.

std::filesystem::path GoldenDir() { return testing::GoldenDir(); }

struct Expected {
  std::string status, frames, picture, table, last;
};

Expected ReadExpected(const std::filesystem::path& path) {
  Expected e;
  for (const std::string& line : ReadLines(path)) {
    const std::size_t blank = line.find(' ');
    if (line.empty() || line[0] == '#' || blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "status") e.status = value;
    if (key == "frames") e.frames = value;
    if (key == "picture") e.picture = value;
    if (key == "table") e.table = value;
    if (key == "last") e.last = value;
  }
  return e;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

class GoldenGame : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenGame, ReplaysToItsExpectedEnd) {
  const std::string name = GetParam();
  const auto dir = testing::ScratchDir(std::string("replay_golden_") + name);
  testing::WriteTestSheet(dir, "GOLD");
  const std::string script = ReadText(GoldenDir() / (name + ".txt"));
  ASSERT_FALSE(script.empty()) << "no script " << name << ".txt";
  const GameRun run = PlayScript(dir, "GOLD", script, (dir / "trace.jsonl").string());
  EXPECT_FALSE(run.platform->RanOutOfKeys());
  const auto trace = ReadLines(dir / "trace.jsonl");
  ASSERT_GE(trace.size(), 2u);

  Expected now;
  now.status = std::to_string(run.status);
  now.frames = std::to_string(run.platform->FramesShown());
  now.picture = Hex(run.PictureCrc());
  now.table = Hex(replaytest::Crc(ReadText(dir / "high" / "GOLD.dat")));
  now.last = trace.back();

  const auto expectedPath = GoldenDir() / (name + ".expected");
  if (std::getenv("POPRANGE_UPDATE_GOLDEN")) {
    std::ofstream out(expectedPath, std::ios::binary);
    out << "# The end of " << name << ".txt replayed on the test sheet; POPRANGE_UPDATE_GOLDEN=1 rewrites it.\n"
        << "status " << now.status << "\nframes " << now.frames << "\npicture " << now.picture << "\ntable "
        << now.table << "\nlast " << now.last << "\n";
    GTEST_SKIP() << "wrote " << expectedPath;
  }
  const Expected want = ReadExpected(expectedPath);
  EXPECT_EQ(now.status, want.status);
  EXPECT_EQ(now.frames, want.frames);
  EXPECT_EQ(now.last, want.last);
  EXPECT_EQ(now.picture, want.picture) << "the last picture";
  EXPECT_EQ(now.table, want.table) << "the table file";
}

INSTANTIATE_TEST_SUITE_P(Replay, GoldenGame, ::testing::Values("missed", "busy", "place"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace poprange
