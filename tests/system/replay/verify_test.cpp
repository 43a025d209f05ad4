// --verify through the binary: a recorded game plays consistently, and every
// way a recording can fail to be that game is refused with the frame and
// the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using testing::ReadText;

const fs::path kGolden = testing::GoldenDir();

// The program's path goes in front of the arguments, so callers pass only what follows it. The
// vector is taken by value, and the insertion leaves the caller's own list as it was.
ChildEnd RunGame(std::vector<std::string> args) {
  args.insert(args.begin(), POPRANGE_EXE);
  return testing::RunToEnd(args);
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a later line starts a game that reads it. Opening it also empties a file already there,
// which lets the loops below use one name again and again. Binary mode keeps compressed recordings
// and line ends as they are.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Changes the first match alone. A text that is not found fails the test and comes back unchanged;
// without that check a case could go on with the unaltered recording and fail for a puzzling
// reason, or pass for a wrong one.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The golden game that takes a place, played on the test sheet and recorded
// both ways, in a folder of each test's own (the tests may run at once).
class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        testing::ScratchDir(std::string("verify_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The sheet must be in place before the game below runs, since the game and the later checks
    // all get this folder as --data.
    testing::WriteTestSheet(dir_, "GOLD");
    const ChildEnd end =
        RunGame({"--headless", "--script", (kGolden / "place.txt").string(), "--data", dir_.string(), "--record",
                 (dir_ / "place.rec").string(), "--record-text", (dir_ / "place.txt").string(), "GOLD"});
    // A fatal failure here makes GoogleTest skip the test's body, so no test works on a recording
    // that was not made.
    ASSERT_EQ(end.exitStatus, 0) << end.err;
  }
  // Checks one file against this test's own data folder; the extra arguments, such as --json, go
  // last. It asserts nothing itself, because some callers want a recording accepted and others
  // want it refused.
  ChildEnd Check(const fs::path& file, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--verify", file.string(), "--data", dir_.string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
  }
  fs::path dir_;
};

TEST_F(Verify, ARecordedGamePlaysConsistentlyAndSaysWhatItWas) {
  // A headless game does not say when it was played; a game in the window does.
  Write(dir_ / "dated.txt", Replaced(ReadText(dir_ / "place.txt"), "\ntheme ", "\nplayed 2026-12-20T14:05:09\ntheme "));
  // The first two files are the ones SetUp asked for by name. The one under high/recordings the
  // game leaves in its data folder without being asked, and it must check just as well.
  for (const char* name : {"place.rec", "place.txt", "high/recordings/GOLD/1.rec", "dated.txt"}) {
    SCOPED_TRACE(name);
    const ChildEnd end = Check(dir_ / name);
    EXPECT_EQ(end.exitStatus, 0) << end.out << end.err;
    // The phrase has to start exactly where the path's length ends, so nothing comes between the
    // file's name and the verdict.
    EXPECT_EQ(end.out.find(": plays consistently; theme GOLD; sheet "), (dir_ / name).string().size()) << end.out;
    const std::string played = name == std::string("dated.txt") ? "2026-12-20T14:05:09" : "unknown";
    // Frames count from 0: the recording's last line is "end 2691 time", which makes 2692 frames.
    for (const std::string& part :
         {"; seed 2024; played " + played + ";", std::string("; frames 2692; score 210; place 1\n")})
      EXPECT_NE(end.out.find(part), std::string::npos) << part << " in " << end.out;
    // The first line break is also the last character, so the answer is a single line.
    EXPECT_EQ(end.out.find('\n'), end.out.size() - 1) << "one line";
  }
  const ChildEnd json = Check(dir_ / "place.rec", {"--json"});
  EXPECT_EQ(json.exitStatus, 0) << json.err;
  // The answer is checked in pieces because the version's value, the sheet and other details lie
  // between them. The last piece includes the closing brace and the line break, so nothing may
  // follow it.
  for (const char* part :
       {"{\"file\":", "\"consistent\":true,\"frame\":null,\"reason\":null,\"version\":\"", "\"theme\":\"GOLD\"",
        "\"seed\":2024", "\"frames\":2692,\"score\":210,\"earnedPlace\":true,\"place\":1}\n"})
    EXPECT_NE(json.out.find(part), std::string::npos) << part << " in " << json.out;
}

// The longest game a replay plays: nearly 1,000,000 frames in the 90 seconds,
// its clock all but held (a reading stands for some forty frames). It is
// recorded both ways and checked; its text is some 45 MB, far past the room
// set aside before play, which grows between frames.
TEST_F(Verify, TheLongestGameIsRecordedAndChecked) {
  // 90 s in steps of 0.00009 s come to 1,000,000 frames, the edge of what the checker takes: it
  // refuses a recording that claims 1,000,000 or more.
  Write(dir_ / "long.txt", "seed 1\nstep 0.00009\nthen key enter\nthen key space\n");
  const ChildEnd end =
      RunGame({"--headless", "--script", (dir_ / "long.txt").string(), "--data", dir_.string(), "--record",
               (dir_ / "long.rec").string(), "--record-text", (dir_ / "long.script").string(), "GOLD"});
  ASSERT_EQ(end.exitStatus, 0) << end.err;
  // 40 << 20 is 41,943,040 bytes, a floor a little under the expected size.
  EXPECT_GT(fs::file_size(dir_ / "long.script"), std::uintmax_t{40} << 20);
  for (const char* file : {"long.rec", "long.script"}) {
    const ChildEnd check = Check(dir_ / file);
    EXPECT_EQ(check.exitStatus, 0) << file << ": " << check.out << check.err;
    EXPECT_NE(check.out.find("plays consistently"), std::string::npos) << check.out;
    // Only the leading digits are pinned: a count just short of 1,000,000 starts with 99.
    EXPECT_NE(check.out.find("frames 99"), std::string::npos) << check.out;
  }
}

TEST_F(Verify, TheJsonAnswerWritesANameInUtf8AsItIsAndOtherBytesInOneEscape) {
  const struct {
    std::string name;
    std::string json;  // the file as the answer writes it
  } cases[] = {
      {"jos\xC3\xA9.rec", "\"jos\xC3\xA9.rec\""},
      {"\xE2\x82\xAC and \xF0\x9F\x8E\xAF.rec", "\"\xE2\x82\xAC and \xF0\x9F\x8E\xAF.rec\""},
      // Latin-1, and a UTF-8 letter cut short.
      {"jos\xE9.rec", "\"jos\\udce9.rec\""},
      {"jos\xC3.rec", "\"jos\\udcc3.rec\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    fs::copy_file(dir_ / "place.rec", dir_ / c.name);
    const ChildEnd json = Check(dir_ / c.name, {"--json"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // Taking the "x" off again leaves the folder with its trailing separator. The expected text is
    // then the opening quote, that folder, and the rest of the case's quoted name.
    const std::string file = (dir_ / "x").string();
    EXPECT_EQ(
        json.out.rfind("{\"file\":" + c.json.substr(0, 1) + file.substr(0, file.size() - 1) + c.json.substr(1), 0), 0u)
        << json.out;
  }
}

TEST_F(Verify, ARecordingThatIsNotTheGameIsRefusedWithTheFrameAndTheReason) {
  const std::string recorded = ReadText(dir_ / "place.txt");
  ASSERT_FALSE(recorded.empty());
  // Keeps the recording up to its first line for frame 500, then ends it there with Escape, so
  // that the frames before it still match the game.
  std::string escaped = recorded.substr(0, recorded.find("at 500 "));
  escaped += "at 500 key esc\nend 500 escape\n";
  // The order of the cases matters: the loop and the check after the main loop pick cases 1 to 4
  // by index. "Cut short" keeps whole lines, up to and including a line break past the middle;
  // "cut short in a line" keeps three more characters, and the torn line is refused with no frame
  // named. The two changed shots, at frames 34 and 55, both come to light at frame 60.
  struct Case {
    const char* what;
    std::string text;
    std::string says;  // the answer from "refused"
  } cases[] = {
      {"a shot aimed elsewhere", Replaced(recorded, "at 34 mouse 426 71\n", "at 34 mouse 420 71\n"),
       "refused at frame 60: "},
      {"a shot taken out", Replaced(recorded, "at 55 buttons left\n", "at 55 buttons none\n"), "refused at frame 60: "},
      {"cut short", recorded.substr(0, recorded.find('\n', recorded.size() / 2) + 1), "refused at frame "},
      {"cut short in a line", recorded.substr(0, recorded.find('\n', recorded.size() / 2) + 4), "refused: "},
      {"cut short compressed", ReadText(dir_ / "place.rec").substr(0, 600), "refused: "},
      {"ended with Escape", escaped, "refused at frame 500: cut short: the game was ended with Escape"},
      {"an end before the time is up", Replaced(recorded, "end 2691 time", "end 2600 time"),
       "refused at frame 2600: cut short: the recording ends here, but the game's time is not up"},
      {"inputs after the end", recorded + "at 2700 mouse 5 5\n",
       "refused at frame 2700: inputs after the end: the game ended at frame 2691"},
      {"no recording", "seed 1\nat 1 jump\n", "refused: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir_ / "changed.txt", c.text);
    const ChildEnd end = Check(dir_ / "changed.txt");
    EXPECT_EQ(end.exitStatus, 1) << end.out << end.err;
    // With a start position of 0, rfind matches at the beginning or not at all, so this reads as
    // "starts with".
    EXPECT_EQ(end.out.rfind((dir_ / "changed.txt").string() + ": " + c.says, 0), 0u) << end.out;
    // Nothing played on past the refusal is told as if it were proved.
    EXPECT_NE(end.out.find("; frames none; score none; place unknown\n"), std::string::npos) << end.out;
    const ChildEnd json = Check(dir_ / "changed.txt", {"--json"});
    EXPECT_NE(json.out.find("\"frames\":null,\"score\":null,\"earnedPlace\":null,\"place\":null}"), std::string::npos)
        << json.out;
  }
  // A cut-short recording says so; one changed in play says how it differs.
  for (int i : {2, 3, 4}) {
    // One file name serves text and compressed bytes alike: case 4 puts the start of a .rec into a
    // .txt and must still be told it is cut short.
    Write(dir_ / "changed.txt", cases[i].text);
    const std::string cut = Check(dir_ / "changed.txt").out;
    // Only case 2 ends on a whole line, so only there is the missing end line the reason to give.
    // The other two need just say "cut short".
    EXPECT_NE(cut.find(i == 2 ? "cut short: the recording stops here without an end line" : "cut short"),
              std::string::npos)
        << cut;
  }
  Write(dir_ / "changed.txt", cases[1].text);
  const std::string differs = Check(dir_ / "changed.txt").out;
  // Either wording will do, as long as the answer speaks of a difference in play.
  EXPECT_TRUE(differs.find("the score is") != std::string::npos ||
              differs.find("the game is not the one recorded") != std::string::npos)
      << differs;
}

TEST_F(Verify, WhatNoGameCanHoldIsRefusedBeforeItPlays) {
  const std::string recorded = ReadText(dir_ / "place.txt");
  // The recording's header: version, theme, sheet, table and seed.
  const std::string header = recorded.substr(0, recorded.find("\nclock ") + 1);
  ASSERT_NE(header.find("\nseed 2024\n"), std::string::npos) << header;
  // Several cases sit just past a limit: the loading screen's 40,000,000 and 10,000,001 readings
  // add up to 50,000,001, one more than allowed. Where a case has no end line, the refusal has to
  // come from the step or from a frame's number instead.
  const struct {
    const char* what;
    std::string text;
    std::string says;  // the answer from "refused"
  } cases[] = {
      {"a frame of a day less a moment", header + "start 86399\nstep 86399.99999\nend 2691 time\n",
       "refused: its frames take 86399.99999 s each, which no pace gives (0.001 to 1 s)"},
      {"the same with no end", header + "start 86399\nstep 86399.99999\n", "refused: its frames take 86399.99999 s"},
      {"100,000 frames a second", header + "step 0.00001\nend 2691 time\n", "refused: its frames take 1e-05 s each"},
      {"an end past any game's", header + "end 5000000 time\n",
       "refused at frame 5000000: no game lasts this long: a game shows fewer than 1000000 frames at any pace"},
      {"frames past any game's, no end", header + "at 4000000 mouse 1 1\n", "refused at frame 4000000: no game lasts"},
      {"a clock that runs backwards",
       Replaced(recorded, "at 100 clock 36004.65234375 36004.65234375", "at 100 clock 36004.5 36004.5"),
       "refused at frame 100: the clock runs backwards here, from 36004.62109375 to 36004.5"},
      {"a loading screen that spins past any", header + "clock 36000*40000000 36000.5*10000001\n",
       "refused: its loading screen reads the clock 50000001 times, more than any start-up (50000000)"},
      {"a loading clock that runs backwards", header + "clock 36000 35000\n",
       "refused: the clock runs backwards here, from 36000 to 35000"},
      {"a start after the first frame's reading", Replaced(recorded, "start 36001.3203125", "start 36002"),
       "refused at frame 0: the clock runs backwards here, from 36002 to 36001.3203125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir_ / "impossible.txt", c.text);
    const ChildEnd end = Check(dir_ / "impossible.txt");
    // A recording that was played instead of refused could keep the game busy for a very long
    // time, so a hang is told apart from a wrong answer.
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.exitStatus, 1) << end.out << end.err;
    EXPECT_EQ(end.out.rfind((dir_ / "impossible.txt").string() + ": " + c.says, 0), 0u) << end.out;
    // --replay refuses it too, before it opens a window.
    const ChildEnd replay = RunGame({"--replay", (dir_ / "impossible.txt").string(), "--data", dir_.string()});
    EXPECT_EQ(replay.exitStatus, 1);
    EXPECT_NE(replay.err.find(" cannot be replayed"), std::string::npos) << replay.err;
  }

  // Where a game goes on past the end its recording states, the check stops
  // there: a step of 0.001 s takes 91,000 frames to end the game, the
  // recording says 3000.
  Write(dir_ / "long.txt", header + "start 36000\nstep 0.001\nend 3000 time\n");
  const ChildEnd end = Check(dir_ / "long.txt");
  EXPECT_EQ(
      end.out.rfind((dir_ / "long.txt").string() +
                        ": refused at frame 3000: cut short: the recording ends here, but the game's time is not up",
                    0),
      0u)
      << end.out;
}

TEST_F(Verify, ARecordingThatIsNoFileIsRefusedWithoutWaitingOnIt) {
  // Opening a pipe to read blocks until somebody opens it to write, and nobody does here.
  // /dev/zero is the opposite trap: it opens at once and its bytes never run out.
  const fs::path fifo = dir_ / "fifo.rec";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(dir_ / "folder.rec");
  const struct {
    fs::path file;
    std::string says;
  } cases[] = {
      {fifo, "refused: the recording " + fifo.string() + " is not a file but a pipe or a device;"},
      {"/dev/zero", "refused: the recording /dev/zero is not a file but a pipe or a device;"},
      {dir_ / "folder.rec", "refused: the recording " + (dir_ / "folder.rec").string() + " is a folder;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Calls RunToEnd directly instead of Check, to set its own limit of 20 seconds.
    const ChildEnd end = testing::RunToEnd({POPRANGE_EXE, "--verify", c.file.string(), "--data", dir_.string()},
                                           {.timeout = std::chrono::seconds(20)});
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_NE(end.out.find(c.says), std::string::npos) << end.out;
  }
}

TEST_F(Verify, ARecordingOnAnotherSheetIsRefusedBeforeItPlays) {
  const fs::path other = testing::ScratchDir("verify_other_sheet");
  testing::WriteTestSheet(other, "GOLD");
  std::string sheet = ReadText(other / "gfx" / "GOLD.bmp");
  // Flips the lowest bit of the last byte. The file keeps its length and its header, so it is the
  // SHA-256 that gives it away.
  sheet[sheet.size() - 1] = static_cast<char>(sheet.back() ^ 1);
  Write(other / "gfx" / "GOLD.bmp", sheet);
  // Check would pass this test's own folder, where the right sheet lies; the other folder has to
  // be named here.
  const ChildEnd end = RunGame({"--verify", (dir_ / "place.rec").string(), "--data", other.string(), "--json"});
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  // The frame is null because the sheets are compared before a first frame is played.
  EXPECT_NE(end.out.find("\"consistent\":false,\"frame\":null,\"reason\":\"the recording was played on another "
                         "sheet (SHA-256 "),
            std::string::npos)
      << end.out;
  EXPECT_NE(end.out.find("GOLD.bmp (SHA-256 "), std::string::npos) << end.out;
  EXPECT_NE(end.out.find("\"frames\":null"), std::string::npos) << "nothing was played: " << end.out;
}

// --verify and --replay look for the sheet in one place, gfx/ in any
// capitals, and name that folder as it is spelt when the sheet is not there.
TEST_F(Verify, BothFindTheSheetWhereverTheFolderIsSpeltAndNameItAsSpelt) {
  // Both folders have GFX in capitals, and only the first gets the sheet, so each command is tried
  // with the sheet found and with it missing.
  const fs::path with = dir_ / "with", without = dir_ / "without";
  fs::create_directories(with / "GFX");
  fs::create_directories(without / "GFX");
  fs::copy_file(dir_ / "gfx" / "GOLD.bmp", with / "GFX" / "GOLD.bmp");
  const std::string recording = (dir_ / "place.rec").string();
  // With no display to be found, --replay stops at the window even when all else is well, and that
  // shows it got past the sheet. Both spellings of SDL's driver variable are covered, since SDL 2
  // and SDL 3 read different ones and either could choose a driver that needs no display.
  const testing::EnvChanges noDisplay{{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"SDL_VIDEODRIVER", std::nullopt},
                                      {"SDL_VIDEO_DRIVER", std::nullopt}};
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string says;  // in standard output and error together
  } cases[] = {
      {"--verify, sheet there", {"--verify", recording, "--data", with.string()}, 0, ": plays consistently"},
      {"--replay, sheet there",
       {"--replay", recording, "--data", with.string()},
       1,
       "cannot open a window (SDL: no display found). Run with --verify to check the recording without a display."},
      {"--verify, no sheet",
       {"--verify", recording, "--data", without.string()},
       1,
       "has no sheet to replay it on in " + (without / "GFX").string() + ";"},
      {"--replay, no sheet",
       {"--replay", recording, "--data", without.string()},
       1,
       "has no sheet in " + (without / "GFX").string() + " to replay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), POPRANGE_EXE);
    const ChildEnd end = testing::RunToEnd(args, {.env = noDisplay});
    EXPECT_EQ(end.exitStatus, c.status) << end.out << end.err;
    // The two streams are joined because the commands report on different ones; the exit status
    // above tells success from refusal.
    EXPECT_NE((end.out + end.err).find(c.says), std::string::npos) << end.out << end.err;
  }
}

}  // namespace
}  // namespace poprange
