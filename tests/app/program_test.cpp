// Whole runs of the program in this process: start-up, the game and its
// end. The program started as a player starts it is program_run_test.cpp's.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include "app/data_dir.hpp"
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

// Runs the program within the test process on a headless platform, where a script supplies the
// clock, the keys and the mouse. RunHeadless parses the script, builds platform and context, lets
// RunProgram play the plan to its end, and hands all of it back, so that a test can read the
// screen's text, the beeps, the notices and the frames shown after the run is over. Tests that
// need a platform of another kind, or a child process, do those steps themselves. FilesUnder lists
// the paths below a folder, not their contents, so equal sets before and after a run show that it
// created and removed no file.
std::set<std::string> FilesUnder(const std::filesystem::path& dir) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) files.insert(e.path().string());
  return files;
}

// The context is built on a reference to the platform, so the order of the members matters: they
// are destroyed in reverse, the context first. Both are held by pointer, which keeps that
// reference good when the whole is moved. The status of -1 stands until a run has ended.
struct ProgramRun {
  int status = -1;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Context> ctx;
};

// The seed is 1 unless a test says otherwise; std::nullopt leaves the option unset, so that the
// script is played without one from here.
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
  // The script is used twice: the platform plays its input, and the plan is made from it together
  // with the options.
  run.status = ExitStatus(RunToEnd(run.ctx->machine, RunProgram(PlanWith(options, parse.script), *run.ctx)));
  return run;
}

TEST(Program, AMissingOrUnusableSheetIsReportedCentredAndCreatesNothing) {
  const auto dir = testing::ScratchDir("program_missing");
  std::filesystem::create_directories(dir / "gfx");
  { std::ofstream(dir / "gfx" / "EMPTY.bmp"); }
  // A folder can carry a sheet's name, and the message has to tell it from a missing file.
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
    // Listed anew for each case, so that a file left behind is put down to the theme that caused
    // it.
    const auto before = FilesUnder(dir);
    ProgramRun run = RunHeadless(dir, c.theme, "then key space\n");
    EXPECT_EQ(run.status, 1) << c.theme;
    EXPECT_EQ(run.ctx->machine.display.mode, VideoMode::Vga640x480);
    const std::string row = run.ctx->machine.text.Row(1);
    const std::size_t length = std::string(c.message).size();
    // Centring on 80 columns: "The file NOSUCH.bmp doesn't exist." is 34 characters, so 40 - 17 -
    // 1 = 22 blanks go before it. The theme typed in small letters shows in capitals.
    EXPECT_EQ(row, std::string(static_cast<std::size_t>(40 - static_cast<int>(length) / 2 - 1), ' ') + c.message);
    // The script holds a single key, so a second wait would have run out of them.
    EXPECT_FALSE(run.platform->RanOutOfKeys()) << "it waits for one key";
    EXPECT_EQ(FilesUnder(dir), before) << c.theme;
  }
}

// A message line as the screen shows it: centred on 80 columns.
// A row too long to centre starts at the left.
std::string Centred(const std::string& line) {
  // From 80 characters on the sum goes below zero (40 - 40 - 1), and without the max it would turn
  // into a huge count of blanks when cast.
  return std::string(static_cast<std::size_t>(std::max(0, 40 - static_cast<int>(line.size()) / 2 - 1)), ' ') + line;
}

// Started from a menu or a double click, with no theme or a slip of one,
// the player sees no console: the window says which themes there are and
// how to start one, under the message.
TEST(Program, AMissingSheetsWindowSaysWhichThemesThereAreAndHowToStartOne) {
  // Two themes here, so that the advice has a list to show and a name to choose: the first when
  // none was given, and WINTER for the slip "wintr".
  const auto dir = testing::ScratchDir("program_missing_help");
  testing::WriteTestSheet(dir, "RANGE");
  testing::WriteTestSheet(dir, "WINTER");
  // A second data folder without sheets, for the answer when there is no theme to offer.
  const auto empty = testing::ScratchDir("program_missing_help_none");
#ifdef _WIN32
  const std::string start = "To play one, double-click its launcher beside poprange.exe,";
#else
  const std::string start = "To play one, name it: poprange --data ";
#endif
  // An empty start marks the case with no themes, where the text explains what a theme is and
  // gives no command.
  const struct {
    std::filesystem::path data;
    const char* theme;
    std::string themes, start;
  } cases[] = {
      {dir, "", "Themes: RANGE WINTER", "RANGE"},
      {dir, "wintr", "Themes: RANGE WINTER", "WINTER"},
      {empty, "range", "No themes in " + (empty / "gfx").string() + ".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    ProgramRun run = RunHeadless(c.data, c.theme, "then key space\n");
    EXPECT_EQ(run.status, 1);
    const TextScreen& text = run.ctx->machine.text;
    // A blank row sets the message in row 1 apart from the advice, which starts in row 3.
    EXPECT_EQ(text.Row(2), "");
    // A line too long for a row (a deep folder's) is broken at blanks, each
    // row centred: the rows read together say the lines.
    std::string said;
    // How the advice is broken depends on the length of the scratch folder's path, so its rows are
    // joined with single blanks and compared as one text. Each row is still checked for its own
    // centring.
    for (int row = 3; row <= 10; ++row) {
      const std::string r = text.Row(row);
      if (r.empty()) continue;
      const std::string words = r.substr(r.find_first_not_of(' '));
      EXPECT_EQ(r, Centred(words)) << "row " << row;
      said += (said.empty() ? "" : " ") + words;
    }
    if (c.start.empty()) {
      EXPECT_EQ(said, c.themes + " A theme is a sheet NAME.bmp or NAME.png there.");
      continue;
    }
#ifdef _WIN32
    // The launcher advice is checked by its beginning and by the launcher's name, leaving the
    // words between them open.
    EXPECT_EQ(said.rfind(c.themes + " " + start, 0), 0u) << said;
    EXPECT_NE(said.find(c.start + ".cmd"), std::string::npos) << said;
#else
    // The command names the data folder of this run, so it can be typed as it stands.
    EXPECT_EQ(said, c.themes + " " + start + c.data.string() + " " + c.start);
#endif
  }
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
  // A picture with three bytes to a pixel and no palette, all of one grey.
  const std::vector<uint8_t> rgb(320 * 200 * 3, 90);
  const std::vector<uint8_t> flat = EncodePng(320, 200, rgb.data());
  {
    // Dropping 20 bytes takes the PNG's closing chunk, which is 12 bytes, and 8 bytes of the chunk
    // before it. The length is passed along because the data may hold zero bytes.
    std::ofstream(dir / "gfx" / "FLAT.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(flat.data()), static_cast<std::streamsize>(flat.size() - 20));
  }
  // The rows are those from the top of the screen down, and just as many are compared as are
  // listed: the long name's case stops before its command line.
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

// A window closed at the first wait, as its close button does.
class ClosedAtTheWait final : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  // Frames go on as the base class plays them, so a game still runs to its end, and the closing
  // comes at the first wait for keys.
  Flow WaitKeys(Keyboard&) override { return Flow::Quit; }
};

TEST(Program, AWindowClosedAtAWaitEndsWithTheStatusAKeyWouldGive) {
  const auto dir = testing::ScratchDir("program_closed");
  testing::WriteTestSheet(dir, "T");
  // JUNK has a good sheet, so its status of 1 comes from the table written below and not from the
  // picture.
  testing::WriteTestSheet(dir, "JUNK");
  std::filesystem::create_directories(dir / "high");
  {
    // The text is in two pieces because E is a hexadecimal digit: in one piece it would be read as
    // part of the escape.
    std::ofstream(dir / "high" / "JUNK.dat", std::ios::binary) << "\x7f"
                                                                  "ELF\r\n";
  }
  const struct {
    const char* theme;
    int status;
    const char* why;
  } cases[] = {
      {"NOSUCH", 1, "a missing sheet"},
      {"JUNK", 1, "a table that cannot be read"},
      {"T", 0, "a game that ran to its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // No keys are needed, since the first wait closes the window. A step of one second brings the
    // game to its end in about 90 frames.
    const ScriptParse parse = ParseScript("clock 36000.5\nstep 1\n");
    ClosedAtTheWait port(parse.script);
    Context ctx(port);
    Options options;
    options.dataDir = dir;
    options.themeWords = c.theme;
    options.seed = 1;
    // The closing itself does not set the status: what led to the wait does, so the finished game
    // still gives 0.
    EXPECT_EQ(ExitStatus(RunToEnd(ctx.machine, RunProgram(PlanWith(options, parse.script), ctx))), c.status);
  }
}

#ifndef _WIN32
TEST(Program, AFolderThatCannotBeReadIsSaidSoRatherThanASheetThatIsNotThere) {
  // Under /tmp, for a child that is nobody: the build tree may be out of its reach.
  std::string pattern = (std::filesystem::temp_directory_path() / "poprange-unread-XXXXXX").string();
  // mkdtemp writes the chosen name into the pattern itself, so the folder's path is read from it
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // mkdtemp makes a folder for its owner alone; it has to be opened so that a child running as
  // another user can get as far as the folders inside.
  std::filesystem::permissions(dir, static_cast<std::filesystem::perms>(0755));
  testing::WriteTestSheet(dir / "shut", "T");
  // The sheet is written first, since nobody but root could put it there once the folder is shut.
  std::filesystem::permissions(dir / "shut", std::filesystem::perms::none);
  // Two links that name each other, so following either one ends in an error and not at a folder.
  std::filesystem::create_symlink("loop-b", dir / "loop-a");
  std::filesystem::create_symlink("loop-a", dir / "loop-b");
  const struct {
    const char* folder;
    const char* reason;
  } cases[] = {{"shut", "permission denied"}, {"loop-a", "too many symbolic links"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::filesystem::path data = dir / c.folder;
    // The run takes place in a forked child because it may have to give up its user, which would
    // otherwise hold for the tests that follow. What is to be checked comes back as text, one item
    // after another.
    const testing::ChildEnd end = testing::RunForked(
        [&] {
          ProgramRun run = RunHeadless(data, "T", "then key space\n");
          const std::vector<std::string> notes = MissingSheetNotes(ChooseDataDir(data), data.string(), "T");
          return std::to_string(run.status) + "\n" + run.ctx->machine.text.Row(1) + "\n" + notes.back();
        },
        [] {
          // Root passes a folder's permission bits, and then "shut" would be readable; another
          // user stays as it is.
          if (geteuid() == 0) (void)testing::BecomeNobody();
        });
    // Three things are joined here: the status, the message on the screen, and the last of the
    // notes, which gives the same reason along with the folder's path.
    EXPECT_EQ(end.out, "1\n" + Centred(std::string("The file T.bmp cannot be read (") + c.reason + ").") +
                           "\npoprange: the folder " + data.string() + " cannot be read (" + c.reason +
                           "); try: poprange --data DIR T");
  }
  // Opened again first, as an ordinary user cannot remove what is in a folder that is shut to
  // them.
  std::filesystem::permissions(dir / "shut", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}
#endif

TEST(Program, APaletteSheetSavedAsPngPlaysWhenThereIsNoBmp) {
  const auto dir = testing::ScratchDir("program_png");
  std::filesystem::create_directories(dir / "gfx");
  const auto sheet = testing::IndexedPicture(320, 200, testing::TestSheetPixels(), testing::TestSheetPalette());
  // Written as Test.PNG and asked for as "test": neither the name nor the ending has to match in
  // case.
  testing::WriteAll(dir / "gfx" / "Test.PNG", testing::EncodePng(sheet));
  ProgramRun png = RunHeadless(dir, "test", "at 3 key esc\n");
  EXPECT_EQ(png.status, 0) << png.ctx->machine.text.Row(1);
  // Frames count from 0, so Escape at frame 3 ends the game with four shown.
  EXPECT_EQ(png.platform->FramesShown(), 4u);

  // A BMP of the theme wins, even one that cannot be played.
  testing::WriteAll(dir / "gfx" / "TEST.bmp", {'B', 'M'});
  ProgramRun bmp = RunHeadless(dir, "test", "then key space\n");
  EXPECT_EQ(bmp.status, 1);
  EXPECT_EQ(bmp.ctx->machine.text.Row(1), Centred("The file TEST.bmp is shorter than its header says."));
}

TEST(Program, EveryWaitSaysWhatItWaitsForUntilItEnds) {
  const auto dir = testing::ScratchDir("program_notices");
  testing::WriteTestSheet(dir, "TEST");
  // The golden game that earns a place, with its keys after the game.
  const std::string place = testing::ReadText(testing::GoldenDir() / "place.txt");
  // The name entry's notice is expected with "typing: " before it, unlike the other waits.
  const std::string timeUp(kNoticeTimeUp), timeUpPlace(kNoticeTimeUpPlace), end(kNoticeEnd),
      name = "typing: " + std::string(kNoticeName);
  // The notices are listed in the order they appear, and an empty one means that the notice was
  // taken away when its wait ended.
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
      {"a game with a place", "TEST", place, {timeUpPlace, "", name, "", end, ""}},
  };
  for (const auto& c : cases) {
    // No seed is passed, unlike RunHeadless's usual 1, which could make another game of the golden
    // one.
    ProgramRun run = RunHeadless(dir, c.theme, c.script, std::nullopt);
    EXPECT_EQ(run.platform->Notices(), c.notices) << c.why;
    // Each script holds just enough keys for its waits, so a wait too many would show here.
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
  // From about 86399.4 the start second is 86399, so 89.6 seconds are left to play: some 179
  // frames of half a second.
  EXPECT_NEAR(static_cast<double>(run.platform->FramesShown()), 180.0, 3.0);
  // The clock goes back to 0 at 86400, so the game's end at 86489 reads about 89.
  EXPECT_LT(run.platform->Now(), 100.0);  // the platform's clock did wrap
}

TEST(Program, EscapeEndsAtOnceWithoutTheTable) {
  const auto dir = testing::ScratchDir("program_escape");
  testing::WriteTestSheet(dir, "TEST");
  ProgramRun run = RunHeadless(dir, "TEST", "at 10 key esc\n");
  EXPECT_EQ(run.status, 0);
  // Frames 0 to 10 are shown, the last being the one in which Escape is pressed.
  EXPECT_EQ(run.platform->FramesShown(), 11u);
  // A full game beeps after the play and again after the table, so silence means that both endings
  // were passed over.
  EXPECT_EQ(run.platform->Beeps(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "high" / "TEST.dat"));
}

TEST(Program, TheLoadingScreenCountsDownWhileTheBackdropIsComposed) {
  const auto dir = testing::ScratchDir("program_loading");
  testing::WriteTestSheet(dir, "TEST");
  // Escape in the first frame ends the game before later frames matter: the loading is what is
  // looked at.
  ProgramRun run = RunHeadless(dir, "TEST", "at 0 key esc\n");
  // The first frame has overwritten the display, but the text grid remembers.
  EXPECT_EQ(run.ctx->machine.text.Row(1), "Loading.....");
  // Row 2 starts at 10 and each row below counts one less, with as many dots as its number, so row
  // 11 is the last with ".1" and row 12 stays empty.
  EXPECT_EQ(run.ctx->machine.text.Row(2), "..........10");
  EXPECT_EQ(run.ctx->machine.text.Row(11), ".1");
  EXPECT_EQ(run.ctx->machine.text.Row(12), "");
  EXPECT_EQ(run.ctx->state.textColour, 15);
}

}  // namespace
}  // namespace poprange
