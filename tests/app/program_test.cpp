// Whole runs of the program: start-up, the game and its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include "app/run.hpp"
#include "files/png.hpp"
#include "graphics/png_tools.hpp"
#include "machine/host.hpp"
#include "machine/notices.hpp"
#include "platform/headless/headless_platform.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

std::set<std::string> FilesUnder(const std::filesystem::path& dir) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) files.insert(e.path().string());
  return files;
}

struct ProgramRun {
  int status = -1;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Context> ctx;
};

ProgramRun RunHeadless(const std::filesystem::path& dataDir, const std::string& theme, const std::string& scriptText,
                       std::optional<uint32_t> seed = 1) {
  ProgramRun run;
  const ScriptParse parse = ParseScript(scriptText);
  EXPECT_FALSE(parse.error);
  run.platform = std::make_unique<HeadlessPlatform>(parse.script);
  run.ctx = std::make_unique<Context>(*run.platform);
  Options options;
  options.dataDir = dataDir.string();
  options.themeWords = theme;
  options.seed = seed;
  run.status = ExitStatus(RunToEnd(run.ctx->machine, RunProgram(PlanWith(options, parse.script), *run.ctx)));
  return run;
}

TEST(Program, AMissingOrUnusableSheetIsReportedCentredAndCreatesNothing) {
  const auto dir = testing::ScratchDir("program_missing");
  std::filesystem::create_directories(dir / "gfx");
  { std::ofstream(dir / "gfx" / "EMPTY.bmp"); }
  std::filesystem::create_directories(dir / "gfx" / "FOLDER.png");
  const struct {
    const char* theme;
    const char* message;
  } cases[] = {
      {"nosuch", "The file NOSUCH.bmp doesn't exist."},
      {"empty", "The file EMPTY.bmp is empty."},
      {"folder", "The file FOLDER.png is a folder, not a picture."},
      {"", "The file .bmp doesn't exist."},
      {"../x", "The file ../X.bmp doesn't exist."},
  };
  for (const auto& c : cases) {
    const auto before = FilesUnder(dir);
    ProgramRun run = RunHeadless(dir, c.theme, "then key space\n");
    EXPECT_EQ(run.status, 1) << c.theme;
    EXPECT_EQ(run.ctx->machine.display.mode, VideoMode::Vga640x480);
    const std::string row = run.ctx->machine.text.Row(1);
    const std::size_t length = std::string(c.message).size();
    EXPECT_EQ(row, std::string(static_cast<std::size_t>(40 - static_cast<int>(length) / 2 - 1), ' ') + c.message);
    EXPECT_FALSE(run.platform->RanOutOfKeys()) << "it waits for one key";
    EXPECT_EQ(FilesUnder(dir), before) << c.theme;
  }
}

// A message line as the screen shows it: centred on 80 columns.
std::string Centred(const std::string& line) {
  return std::string(static_cast<std::size_t>(40 - static_cast<int>(line.size()) / 2 - 1), ' ') + line;
}

TEST(Program, AnUnusableSheetEndsStartUpWithItsReasonAndAdvice) {
  const auto dir = testing::ScratchDir("program_unusable");
  testing::WriteTestSheet(dir, "WHOLE");
  const std::string bytes = testing::ReadText(dir / "gfx" / "WHOLE.bmp");
  { std::ofstream(dir / "gfx" / "CUT.bmp", std::ios::binary) << bytes.substr(0, 5000); }
  std::string deep = bytes;
  deep[28] = 24;  // bits per pixel
  { std::ofstream(dir / "gfx" / "DEEP.bmp", std::ios::binary) << deep; }
  { std::ofstream(dir / "gfx" / "AUTUMN FIELDS BY THE OLD MILL.bmp", std::ios::binary) << deep; }
  const std::vector<uint8_t> rgb(320 * 200 * 3, 90);
  const std::vector<uint8_t> flat = EncodePng(320, 200, rgb.data());
  {
    std::ofstream(dir / "gfx" / "FLAT.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(flat.data()), static_cast<std::streamsize>(flat.size() - 20));
  }
  const struct {
    const char* theme;
    std::vector<std::string> rows;
  } cases[] = {
      {"CUT", {"The file CUT.bmp is shorter than its header says."}},
      {"DEEP",
       {"The file DEEP.bmp is a 24-bit picture: the game needs palette colours.",
        "To make a copy in the theme template's palette:", "poprange --convert-sheet IN.bmp OUT.bmp"}},
      // Too long for a row: broken at a blank, each part centred.
      {"AUTUMN FIELDS BY THE OLD MILL",
       {"The file AUTUMN FIELDS BY THE OLD MILL.bmp is a 24-bit picture: the game needs", "palette colours.",
        "To make a copy in the theme template's palette:"}},
      // Cut short too, but what it is comes first.
      {"FLAT",
       {"The file FLAT.png is a 24-bit picture: the game needs palette colours.",
        "To make a copy in the theme template's palette:", "poprange --convert-sheet IN.png OUT.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    ProgramRun run = RunHeadless(dir, c.theme, "then key space\n");
    EXPECT_EQ(run.status, 1);
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(run.ctx->machine.text.Row(static_cast<int>(i) + 1), Centred(c.rows[i]));
  }
}

TEST(Program, TheBinaryWritesTheMessageToStandardError) {
  const auto dir = testing::ScratchDir("program_stderr");
  std::filesystem::create_directories(dir / "gfx");
  { std::ofstream(dir / "key.txt") << "then key enter\n"; }
  const testing::ChildEnd run = testing::RunToEnd(
      {POPRANGE_EXE, "--headless", "--script", (dir / "key.txt").string(), "--data", dir.string(), "NOSUCH"});
  EXPECT_EQ(run.exitStatus, 1);
  // The two lines after it, where it looked and what is there, are the
  // command line test's.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "The file NOSUCH.bmp doesn't exist.\n");

  // Advice comes line by line, as on the screen.
  testing::WriteTestSheet(dir, "DEEP");
  std::string deep = testing::ReadText(dir / "gfx" / "DEEP.bmp");
  deep[28] = 32;  // bits per pixel
  { std::ofstream(dir / "gfx" / "DEEP.bmp", std::ios::binary) << deep; }
  const testing::ChildEnd advised = testing::RunToEnd(
      {POPRANGE_EXE, "--headless", "--script", (dir / "key.txt").string(), "--data", dir.string(), "DEEP"});
  EXPECT_EQ(advised.exitStatus, 1);
  EXPECT_EQ(advised.err,
            "The file DEEP.bmp is a 32-bit picture: the game needs palette colours.\n"
            "To make a copy in the theme template's palette:\n"
            "poprange --convert-sheet IN.bmp OUT.bmp\n");
}

TEST(Program, APaletteSheetSavedAsPngPlaysWhenThereIsNoBmp) {
  const auto dir = testing::ScratchDir("program_png");
  std::filesystem::create_directories(dir / "gfx");
  testing::Picture sheet;
  sheet.width = 320;
  sheet.rows = 200;
  sheet.pixels = testing::TestSheetPixels();
  const auto rgb = testing::TestSheetPalette();
  for (std::size_t k = 0; k < 256; ++k) sheet.palette.push_back({rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]});
  testing::WriteAll(dir / "gfx" / "Test.PNG", testing::EncodePng(sheet));
  ProgramRun png = RunHeadless(dir, "test", "at 3 key esc\n");
  EXPECT_EQ(png.status, 0) << png.ctx->machine.text.Row(1);
  EXPECT_EQ(png.platform->FramesShown(), 4u);

  // A BMP of the theme wins, even one that cannot be played.
  testing::WriteAll(dir / "gfx" / "TEST.bmp", {'B', 'M'});
  ProgramRun bmp = RunHeadless(dir, "test", "then key space\n");
  EXPECT_EQ(bmp.status, 1);
  EXPECT_EQ(bmp.ctx->machine.text.Row(1), Centred("The file TEST.bmp is shorter than its header says."));
}

TEST(Program, BenchPlaysAWholeGameWithoutWaitingAndReportsItsSpeed) {
  const auto dir = testing::ScratchDir("program_bench");
  testing::WriteTestSheet(dir, "TEST");
  const testing::ChildEnd run =
      testing::RunToEnd({POPRANGE_EXE, "--headless", "--fps", "0", "--bench", "--data", dir.string(), "TEST"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.hung) << "a bench never waits for a key";
  const std::string line = run.out.substr(0, run.out.find('\n'));
  unsigned frames = 0;
  double seconds = 0, perSecond = 0, micro = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), "%u frames in %lf s: %lf frames per second, %lf us per frame", &frames, &seconds,
                        &perSecond, &micro),
            4)
      << line;
  EXPECT_NEAR(frames, 2700, 30);  // 90 seconds at the default step of 1/30 s
  EXPECT_FALSE(std::filesystem::exists(dir / "high")) << "no table after a bench";
}

TEST(Program, TheSameSeedAndScriptGiveTheSameGameByteForByte) {
  // Sweep the crosshair over the field with the trigger held; reload when dry.
  // (Whether such a game scores is the golden games' business.)
  std::string script = "seed 9\nat 0 buttons both\n";
  for (int f = 0; f < 2700; f += 15)
    script += "at " + std::to_string(f) + " mouse " + std::to_string(40 + (f * 7) % 560) + " " +
              std::to_string(20 + (f * 3) % 170) + "\n";
  script += "then key A\nthen key enter\nthen key space\n";
  std::string tables[2], pictures[2];
  for (int run = 0; run < 2; ++run) {
    const auto dir = testing::ScratchDir("program_same_" + std::to_string(run));
    testing::WriteTestSheet(dir, "TEST");
    { std::ofstream(dir / "s.txt") << script; }
    ASSERT_EQ(testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", (dir / "s.txt").string(), "--data",
                                 dir.string(), "--screenshot", (dir / "end.png").string(), "TEST"})
                  .exitStatus,
              0);
    tables[run] = testing::ReadText(dir / "high" / "TEST.dat");
    pictures[run] = testing::ReadText(dir / "end.png");
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(tables[0].size(), 150u);  // the table was read, shown and saved
}

TEST(Program, ANameTypedAfterAWinningGameTakesItsPlaceInTheTable) {
  // The play of the golden game that earns a place, with other keys after it.
  const std::string golden = testing::ReadText(testing::GoldenDir() / "place.txt");
  std::string script;
  for (std::size_t at = 0; at < golden.size();) {
    const std::size_t end = golden.find('\n', at);
    const std::string line = golden.substr(at, end - at);
    at = end == std::string::npos ? golden.size() : end + 1;
    if (line.rfind("then", 0) != 0 && line.find(" type ") == std::string::npos) script += line + "\n";
  }
  script += "then type ALICE\nthen key enter\nthen key space\n";
  const auto dir = testing::ScratchDir("program_alice");
  testing::WriteTestSheet(dir, "TEST");
  { std::ofstream(dir / "s.txt") << script; }
  const testing::ChildEnd run = testing::RunToEnd(
      {POPRANGE_EXE, "--headless", "--script", (dir / "s.txt").string(), "--data", dir.string(), "TEST"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::string table = testing::ReadText(dir / "high" / "TEST.dat");
  EXPECT_EQ(table.rfind("ALICE\r\n ", 0), 0u) << table.substr(0, 30);
  EXPECT_NE(table.find("XXXXXXXX\r\n 0 \r\n"), std::string::npos) << "the other nine stay";
}

TEST(Program, EveryWaitSaysWhatItWaitsForUntilItEnds) {
  const auto dir = testing::ScratchDir("program_notices");
  testing::WriteTestSheet(dir, "TEST");
  // The golden game that earns a place, with its keys after the game.
  const std::string place = testing::ReadText(testing::GoldenDir() / "place.txt");
  const std::string timeUp(kNoticeTimeUp), end(kNoticeEnd), name = "typing: " + std::string(kNoticeName);
  const struct {
    const char* why;
    std::string theme, script;
    std::vector<std::string> notices;
  } cases[] = {
      {"a missing sheet", "NOSUCH", "then key space\n", {end, ""}},
      {"a game without a place",
       "TEST",
       "clock 36000.5\nstep 0.1\nthen key space\nthen key space\n",
       {timeUp, "", end, ""}},
      {"a game with a place", "TEST", place, {timeUp, "", name, "", end, ""}},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunHeadless(dir, c.theme, c.script, std::nullopt);
    EXPECT_EQ(run.platform->Notices(), c.notices) << c.why;
    EXPECT_FALSE(run.platform->RanOutOfKeys()) << c.why;
  }
}

TEST(Program, AGameLastsNinetySecondsThenBeepsAndWaits) {
  const auto dir = testing::ScratchDir("program_full");
  testing::WriteTestSheet(dir, "TEST");
  // 36000.5: the start second is 36000, so the game ends once the clock reads 36090.
  ProgramRun run = RunHeadless(dir, "test", "clock 36000.5\nstep 0.1\nthen key space\nthen key space\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform->Beeps(), 2);  // after the game and after the table
  EXPECT_FALSE(run.platform->RanOutOfKeys());
  EXPECT_EQ(run.ctx->state.secondsLeft, 0);
  // About 89.5 s of frames at 0.1 s (the loading ticks start the clock a little later).
  EXPECT_NEAR(static_cast<double>(run.platform->FramesShown()), 895.0, 15.0);
  EXPECT_EQ(run.ctx->machine.text.Row(2), "HIGHSCORE TABLE");
}

TEST(Program, AGameAcrossMidnightStillLastsItsNinetySeconds) {
  const auto dir = testing::ScratchDir("program_midnight");
  testing::WriteTestSheet(dir, "TEST");
  // Loading takes about 1.4 s of ticks, so the game starts just before midnight.
  ProgramRun run = RunHeadless(dir, "TEST", "clock 86398.0\nstep 0.5\nthen key space\nthen key space\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform->Beeps(), 2);
  EXPECT_NEAR(static_cast<double>(run.platform->FramesShown()), 180.0, 3.0);
  EXPECT_LT(run.platform->Now(), 100.0);  // the platform's clock did wrap
}

TEST(Program, EscapeEndsAtOnceWithoutTheTable) {
  const auto dir = testing::ScratchDir("program_escape");
  testing::WriteTestSheet(dir, "TEST");
  ProgramRun run = RunHeadless(dir, "TEST", "at 10 key esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform->FramesShown(), 11u);
  EXPECT_EQ(run.platform->Beeps(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "high" / "TEST.dat"));
}

TEST(Program, TheLoadingScreenCountsDownWhileTheBackdropIsComposed) {
  const auto dir = testing::ScratchDir("program_loading");
  testing::WriteTestSheet(dir, "TEST");
  ProgramRun run = RunHeadless(dir, "TEST", "at 0 key esc\n");
  // The first frame has overwritten the display, but the text grid remembers.
  EXPECT_EQ(run.ctx->machine.text.Row(1), "Loading.....");
  EXPECT_EQ(run.ctx->machine.text.Row(2), "..........10");
  EXPECT_EQ(run.ctx->machine.text.Row(11), ".1");
  EXPECT_EQ(run.ctx->machine.text.Row(12), "");
  EXPECT_EQ(run.ctx->state.textColour, 15);
}

}  // namespace
}  // namespace poprange
