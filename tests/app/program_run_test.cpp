// The program itself, started as a player starts it: its messages, its
// speed, the same game from the same seed, a name in the table, the theme
// kit's modes without a game, and tables imported from another machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/zip.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::TemplateFile;

// Starts the built program as a child process and judges it from outside, by its exit status, its
// two output streams and the files it leaves. Each test makes a scratch folder and hands it over
// with --data or as the working directory; the game tests put a sheet in its gfx folder and,
// except for the bench, a script that stands in for the player. Files the child is to read are
// written through short-lived streams, which closes them before the child starts. What the program
// wrote, such as tables, recordings and pictures, is read back once RunToEnd has returned.
TEST(Program, TheBinaryWritesTheMessageToStandardError) {
  const auto dir = testing::ScratchDir("program_stderr");
  // With the gfx folder there but empty, it is the sheet that is missing and not the folder.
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
  // Just the depth field changes, so the refusal comes from the header's claim and not from other
  // damage.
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

// The steps build on one another: a first import merges, the same import again finds nothing new,
// and the refusals are then measured against the table those two left.
TEST(Program, ImportMergesAnArchiveOfHighIntoTheTablesHereOrChangesNothing) {
  const auto dir = testing::ScratchDir("program_import");
  testing::WriteTestSheet(dir, "RANGE");
  std::filesystem::create_directories(dir / "high" / "recordings" / "RANGE");
  // A table file has two lines to a row, name and score. Nine rows of "-" and 0 fill up the ten
  // behind the one row that each table is about.
  const std::string filler = [] {
    std::string rows;
    for (int i = 0; i < 9; ++i) rows += "-\r\n0\r\n";
    return rows;
  }();
  { std::ofstream(dir / "high" / "RANGE.dat", std::ios::binary) << "CAROL\r\n400\r\n" << filler; }
  { std::ofstream(dir / "high" / "recordings" / "RANGE" / "1.rec", std::ios::binary) << "carol"; }
  // The stream is a temporary that ends with its statement, so the archive is closed before its
  // path is handed to a child.
  const auto archive = [&dir](const std::string& name, const std::vector<ZipEntry>& entries) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << WriteZip(entries);
    return path.string();
  };
  // ALICE's 500 beats CAROL's 400 in a table that exists here, and NIGHT is a theme this folder
  // has no table for.
  const std::string good = archive("good.zip", {{"high/RANGE.dat", "ALICE\r\n500\r\n" + filler},
                                                {"high/recordings/RANGE/1.rec", "alice"},
                                                {"high/NIGHT.dat", "BOB\r\n30\r\n" + filler}});
  const testing::ChildEnd run = testing::RunToEnd({POPRANGE_EXE, "--data", dir.string(), "--import", good});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // One row joined: the archive's nine filler rows are not counted.
  EXPECT_NE(run.out.find("RANGE: 1 of the archive's rows joined"), std::string::npos) << run.out;
  // Each of the four lines is 7 bytes, 28 in all. The scores went in without blanks and come out
  // with one on either side, as the program writes them.
  EXPECT_EQ(testing::ReadText(dir / "high" / "RANGE.dat").substr(0, 28), "ALICE\r\n 500 \r\nCAROL\r\n 400 \r\n");
  EXPECT_EQ(testing::ReadText(dir / "high" / "recordings" / "RANGE" / "1.rec"), "alice");
  // A recording follows its row: CAROL dropped from first to second, so her recording moved from
  // 1.rec to 2.rec.
  EXPECT_EQ(testing::ReadText(dir / "high" / "recordings" / "RANGE" / "2.rec"), "carol");
  EXPECT_TRUE(std::filesystem::exists(dir / "high" / "NIGHT.dat")) << "a theme new here gets its table";
  // The same again: nothing taken twice.
  const testing::ChildEnd again = testing::RunToEnd({POPRANGE_EXE, "--data", dir.string(), "--import", good});
  EXPECT_NE(again.out.find("RANGE: " + (dir / "high" / "RANGE.dat").string() + " has every row"), std::string::npos)
      << again.out;

  // Taken after both imports, so each refusal below is compared with the merged table.
  const std::string before = testing::ReadText(dir / "high" / "RANGE.dat");
  std::string cut = testing::ReadText(good);
  // A zip's directory is found through the record at its end, so losing the last 10 bytes leaves a
  // file that cannot be read as a zip.
  cut.resize(cut.size() - 10);
  { std::ofstream(dir / "cut.zip", std::ios::binary) << cut; }
  // Each text is looked for anywhere in standard error. The one for bad.zip stops at "high/", so
  // the test does not settle which of its two tables is named.
  const struct {
    std::vector<std::string> args;
    const char* said;
  } refused[] = {
      {{"--import", (dir / "cut.zip").string()}, "cut.zip cannot be imported, and nothing changed: it is no zip"},
      {{"--import", archive("bad.zip", {{"high/RANGE.dat", "ALICE\r\nmany\r\n"}, {"high/NIGHT.dat", "X\r\n9\r\n"}})},
       "bad.zip cannot be imported, and nothing changed: high/"},
      {{"--import", archive("none.zip", {{"readme.txt", "hello"}})}, "it holds no table"},
      {{"--import", good, "RANGE"}, "--import takes no theme"},
      {{"--import", good, "--headless"}, "--import goes alone"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args = {POPRANGE_EXE, "--data", dir.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testing::ChildEnd end = testing::RunToEnd(args);
    EXPECT_EQ(end.exitStatus, 2) << c.said;
    EXPECT_NE(end.err.find(c.said), std::string::npos) << end.err;
    // Bad archives and bad command lines alike must leave the table byte for byte as it was.
    EXPECT_EQ(testing::ReadText(dir / "high" / "RANGE.dat"), before) << c.said;
  }
}

TEST(Program, BenchPlaysAWholeGameWithoutWaitingAndReportsItsSpeed) {
  const auto dir = testing::ScratchDir("program_bench");
  testing::WriteTestSheet(dir, "TEST");
  const testing::ChildEnd run =
      testing::RunToEnd({POPRANGE_EXE, "--headless", "--fps", "0", "--bench", "--data", dir.string(), "TEST"});
  EXPECT_EQ(run.exitStatus, 0);
  // The child gets no script, so a wait for a key would have nobody to end it.
  EXPECT_FALSE(run.hung) << "a bench never waits for a key";
  const std::string line = run.out.substr(0, run.out.find('\n'));
  unsigned frames = 0;
  double seconds = 0, perSecond = 0, micro = 0;
  // sscanf gives the number of values it read, and the words between them must match for the next
  // one to be reached, so 4 means the line has its form up to the last number.
  EXPECT_EQ(std::sscanf(line.c_str(), "%u frames in %lf s: %lf frames per second, %lf us per frame", &frames, &seconds,
                        &perSecond, &micro),
            4)
      << line;
  // The margin of 30 frames is one second of play.
  EXPECT_NEAR(frames, 2700, 30);  // 90 seconds at the default step of 1/30 s
  EXPECT_FALSE(std::filesystem::exists(dir / "high")) << "no table after a bench";
}

TEST(Program, TheSameSeedAndScriptGiveTheSameGameByteForByte) {
  // Sweep the crosshair over the field with the trigger held; reload when dry.
  // (Whether such a game scores is the golden games' business.)
  std::string script = "seed 9\nat 0 buttons both\n";
  // A move every 15 frames, worked out from the frame number so that both runs get the same
  // script. Frame 0 aims at 40, 20 and frame 15 at 145, 65; the remainders keep x within 40 to 599
  // and y within 20 to 189.
  for (int f = 0; f < 2700; f += 15)
    script += "at " + std::to_string(f) + " mouse " + std::to_string(40 + (f * 7) % 560) + " " +
              std::to_string(20 + (f * 3) % 170) + "\n";
  script += "then key A\nthen key enter\nthen key space\n";
  std::string tables[2], pictures[2];
  for (int run = 0; run < 2; ++run) {
    // Each run has a folder of its own, since the second would otherwise start from the table the
    // first one saved.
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
  // An unplaced row is XXXXXXXX and a line end, 10 bytes, then " 0 " and a line end, 5 bytes: ten
  // such rows make 150.
  EXPECT_EQ(tables[0].size(), 150u);  // the table was read, shown and saved
}

TEST(Program, ANameTypedAfterAWinningGameTakesItsPlaceInTheTable) {
  // The play of the golden game that earns a place, with other keys after it.
  const std::string golden = testing::ReadText(testing::GoldenDir() / "place.txt");
  std::string script;
  // Walks the script line by line. A last line without a line end is still taken: find gives npos,
  // substr stops at the end of the text, and the next start is set to its size, which ends the
  // loop.
  for (std::size_t at = 0; at < golden.size();) {
    const std::size_t end = golden.find('\n', at);
    const std::string line = golden.substr(at, end - at);
    at = end == std::string::npos ? golden.size() : end + 1;
    // The golden script's own answers to the waits are left out, or they would be used up before
    // ALICE is typed.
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
  // Searching back from position 0 asks whether the table starts with this text: ALICE must be
  // first, while her score is left open.
  EXPECT_EQ(table.rfind("ALICE\r\n ", 0), 0u) << table.substr(0, 30);
  EXPECT_NE(table.find("XXXXXXXX\r\n 0 \r\n"), std::string::npos) << "the other nine stay";
}

TEST(ThemeKitCommand, TheProgramWritesAndChecksATemplateWithoutStartingAGame) {
  const auto dir = ScratchDir("theme_kit_program");
  // The child is given the bare name t.bmp and this folder as its working directory, so both must
  // mean the same file.
  const std::filesystem::path t = dir / "t.bmp";
  // No --headless and no display: a game could not even open its window.
  const testing::ChildEnd run = testing::RunToEnd(
      {POPRANGE_EXE, "--make-template", "t.bmp", "--check-theme", "t.bmp"},
      {.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "no-such-driver"}}, .dir = dir.string()});
  // Usable, with the plates the artist is to paint over.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.out.find("tileBank slot 6: the template's label plate is still there"), std::string::npos) << run.out;
  // The check finds the file that the same command was asked to make, so the template is written
  // before it is checked.
  EXPECT_NE(run.out.find("t.bmp: usable\n"), std::string::npos) << run.out;
  // The program's file must equal, byte for byte, the template built in this process.
  EXPECT_EQ(ReadAll(t), TemplateFile());
}

}  // namespace
}  // namespace poprange
