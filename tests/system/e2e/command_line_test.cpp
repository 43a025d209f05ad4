// The binary's own answers before any game: the command line's rules, --help
// with the themes it finds, what it says when a theme is not there, and a
// desktop start where there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "poprange/version.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace std::chrono_literals;

// Runs --help on two data folders, one with sheets and one without gfx/, and compares the end of
// standard output, so the line on themes must be the last thing printed.
TEST(CommandLine, HelpListsTheThemesOfTheDataFolder) {
  const auto dir = testing::ScratchDir("help_themes");
  const std::filesystem::path gfx = dir / "full" / "gfx";
  std::filesystem::create_directories(gfx);
  std::filesystem::create_directories(dir / "bare");
  // A theme with a sheet of each kind is listed once.
  for (const char* name : {"range.bmp", "Night.BMP", "WINTER.bmp", "Forest.png", "NIGHT.png"})
    std::ofstream(gfx / name) << "BM";
  std::ofstream(gfx / "EMPTY.bmp").close();  // the game says an empty sheet does not exist
  std::ofstream(gfx / "notes.txt") << "not a sheet";
  // A folder with a sheet's name is no theme: OLD must stay out of the list.
  std::filesystem::create_directories(gfx / "OLD.bmp");

  // Night.BMP and NIGHT.png fold into one NIGHT, Forest.png shows as FOREST, and EMPTY, notes and
  // OLD drop out, which leaves four names in alphabetical order.
  const struct {
    const char* folder;
    std::string line;
  } cases[] = {
      {"full", "Themes in " + gfx.string() + ": FOREST NIGHT RANGE WINTER\n"},
      {"bare",
       "No themes in " + (dir / "bare" / "gfx").string() + " (a theme is a sheet NAME.bmp or NAME.png there).\n"},
  };
  for (const auto& c : cases) {
    const testing::ChildEnd run =
        testing::RunToEnd({POPRANGE_EXE, "--data", (dir / c.folder).string(), "--help"}, {.timeout = 10s});
    EXPECT_EQ(run.exitStatus, 0) << c.folder;
    // Guards the next line: if the output were shorter than the expected line, the unsigned
    // subtraction would wrap and substr would throw.
    ASSERT_GE(run.out.size(), c.line.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - c.line.size()), c.line) << run.out;
    EXPECT_NE(run.out.find("--fullscreen"), std::string::npos);
  }
}

// The built game, started from a folder without gfx/, finds the sheets built
// beside it, as an installed one finds its share/poprange.
TEST(CommandLine, TheBuiltGameFindsItsThemesFromAnyFolder) {
  const auto dir = testing::ScratchDir("built_anywhere");
  std::ofstream(dir / "quit.txt") << "at 20 key esc\n";
  const std::string gfx = (std::filesystem::path(POPRANGE_BINARY_DIR) / "gfx").string();
  // From the checkout it was built from too, which has gfx/ of its own: one
  // data folder, and so one table, for a build.
  for (const std::string& from : {dir.string(), std::string(POPRANGE_SOURCE_DIR)}) {
    SCOPED_TRACE(from);
    const testing::ChildEnd help = testing::RunToEnd({POPRANGE_EXE, "--help"}, {.dir = from, .timeout = 10s});
    EXPECT_NE(help.out.find("Sheets and tables: " + std::string(POPRANGE_BINARY_DIR) +
                            " (the game's own folder has gfx/; --data DIR names another)\nThemes in " + gfx +
                            ": NIGHT RANGE WINTER\n"),
              std::string::npos)
        << help.out;
  }
  const testing::ChildEnd run = testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", "quit.txt", "RANGE"},
                                                  {.dir = dir.string(), .timeout = 60s});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// Where the window is a program of its own, a run without a window loads no
// display or sound library, nor the board's HTTP client: the dynamic
// linker's own account of the files it opened, for a headless game, a check
// of a recording and the version.
TEST(CommandLine, ARunWithoutAWindowLoadsNoWindowLibrary) {
  if (!std::filesystem::exists(std::filesystem::path(POPRANGE_EXE).parent_path() / "poprange-window"))
    GTEST_SKIP() << "this build keeps its window in the program itself";
  const auto dir = testing::ScratchDir("no_window_libraries");
  std::ofstream(dir / "quit.txt") << "at 20 key esc\n";
  const std::vector<std::vector<std::string>> runs = {
      {POPRANGE_EXE, "--headless", "--script", "quit.txt", "--record", "game.rec", "RANGE"},
      {POPRANGE_EXE, "--verify", "game.rec"},
      {POPRANGE_EXE, "--version"}};
  for (const auto& argv : runs) {
    const testing::ChildEnd run =
        testing::RunToEnd(argv, {.env = {{"LD_DEBUG", "files"}}, .dir = dir.string(), .timeout = 60s});
    // The game was cut short with Escape: --verify answers so, and says why.
    EXPECT_EQ(run.exitStatus, argv[1] == "--verify" ? 1 : 0) << argv[1] << ": " << run.out;
    for (const char* library : {"libSDL2", "libX11", "libpulse", "libwayland", "libasound", "libcurl"})
      EXPECT_EQ(run.err.find(std::string("file=") + library), std::string::npos) << argv[1] << " loads " << library;
    EXPECT_NE(run.err.find("file=libc.so"), std::string::npos) << "the linker's account is missing";
  }
}

// A command line and what the game must answer to it.
struct Case {
  // Shown by SCOPED_TRACE when a check of this case fails.
  const char* what;
  std::vector<std::string> args;
  std::string from;  // the folder it starts in; empty: the scratch folder
  int status;
  // Compared whole, so an empty string means the game must write nothing there.
  std::string err;       // all of standard error
  // Searched for anywhere in the output, so the empty default matches whatever was printed.
  std::string out = {};  // a line standard output must hold
};

// A scratch folder with a data folder of three themes (data/) and one of
// none (empty/), and a script that answers the missing-sheet screen's wait.
struct CommandLineFixture {
  // Has to stay the first member: members are built in the order they are declared, and data, gfx
  // and key are made from it.
  std::filesystem::path dir;
  std::string data, gfx, key;

  explicit CommandLineFixture(const std::string& name)
      : dir(testing::ScratchDir(name)),
        data((dir / "data").string()),
        gfx((dir / "data" / "gfx").string()),
        key((dir / "key.txt").string()) {
    std::filesystem::create_directories(dir / "data" / "gfx");
    std::filesystem::create_directories(dir / "empty");
    // Two bytes make a sheet that is not empty, which is enough for it to be listed as a theme.
    for (const char* name : {"RANGE.bmp", "NIGHT.bmp", "WINTER.bmp"})
      std::ofstream(dir / "data" / "gfx" / name) << "BM";
    std::ofstream(key) << "then key space\n";
  }
  // Puts the script ahead of a case's own arguments, so {"wintr"} becomes --headless --script KEY
  // wintr. Cases that are refused for their options pass their arguments bare, as they end before
  // that wait.
  std::vector<std::string> Headless(const std::vector<std::string>& more) const {
    std::vector<std::string> args = {"--headless", "--script", key};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Runs the cases one after another in a process each. The checks are EXPECT, so a case that
  // fails does not keep the later ones from running.
  void Check(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::string> argv = {POPRANGE_EXE};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      const testing::ChildEnd run =
          testing::RunToEnd(argv, {.dir = c.from.empty() ? dir.string() : c.from, .timeout = 10s});
      // A child killed at the deadline keeps the exit status -1, which no case expects, so a hang
      // fails here as well.
      EXPECT_EQ(run.exitStatus, c.status) << run.err;
      EXPECT_EQ(run.err, c.err);
      EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    }
  }
};

// The theme the game looks for is seen in what it says when it is missing:
// the message, then where it looked and which themes are there.
TEST(CommandLine, TheWordsThatAreNoOptionsNameTheTheme) {
  const CommandLineFixture f("command_line_themes");
  // Builds the message and the line on where the game looked. It ends without a newline because
  // the text that follows in each case begins with one.
  auto missing = [&](const std::string& file, const std::string& why) {
    return "The file " + file + " doesn't exist.\npoprange: looked for " + f.gfx + "/" + file + " (" + why + ")";
  };
  // Stops before the suggested command, which each case completes: --data, the folder and RANGE
  // when the folder was named by --data, only the theme when the game started in the data folder.
  const std::string themes = "\npoprange: themes in " + f.gfx + ": NIGHT RANGE WINTER; try: poprange ";
  // The reason in brackets depends on how the folder was chosen, so a case must pair it with its
  // arguments and its start folder.
  const std::string named = "named by --data", here = "the current folder has gfx/; --data DIR names another folder";
  // In the first case the words join across the options between them and lose their outer blanks:
  // "  dark", "wood" and "forest  " give DARK WOOD FOREST, while 5 goes to --seed. After -- even
  // --seed is a word of the name. The suggestion is the near theme, WINTER for wintr, and RANGE
  // for a name near none, although NIGHT comes first in the list.
  f.Check({
      {"words before, between and after options",
       f.Headless({"  dark", "--data", f.data, "wood", "--seed", "5", "forest  "}), "", 1,
       missing("DARK WOOD FOREST.bmp", named) + themes + "--data " + f.data + " RANGE\n"},
      {"-- ends the options", f.Headless({"--data", f.data, "--", "-x", "--seed"}), "", 1,
       missing("-X --SEED.bmp", named) + themes + "--data " + f.data + " RANGE\n"},
      {"values attached with =", f.Headless({"--data=" + f.data, "--seed=5", "moon"}), "", 1,
       missing("MOON.bmp", named) + themes + "--data " + f.data + " RANGE\n"},
      {"no theme: the empty name", f.Headless({}), f.data, 1, missing(".bmp", here) + themes + "RANGE\n"},
      {"a slip of a theme's name", f.Headless({"wintr"}), f.data, 1, missing("WINTR.bmp", here) + themes + "WINTER\n"},
      {"a folder without themes", f.Headless({"--data", (f.dir / "empty").string(), "RANGE"}), "", 1,
       "The file RANGE.bmp doesn't exist.\npoprange: looked for " + (f.dir / "empty" / "gfx" / "RANGE.bmp").string() +
           " (named by --data)\npoprange: no themes in " + (f.dir / "empty" / "gfx").string() +
           " (a theme is a sheet NAME.bmp or NAME.png there); try: poprange --data DIR THEME\n"},
  });
}

// Something stands under the theme's name but cannot serve as a sheet. The message then gives the
// name with the ending found on the disk, EMPTY.png or DIR.bmp, and says what is wrong with it
// instead of that it doesn't exist.
TEST(CommandLine, ASheetThatIsEmptyOrAFolderIsNamedAsItIs) {
  const CommandLineFixture f("command_line_odd_sheets");
  // A data folder apart from the fixture's own, whose three themes would otherwise be listed in
  // the answer.
  const std::filesystem::path odd = f.dir / "odd";
  std::filesystem::create_directories(odd / "gfx" / "DIR.bmp");
  { std::ofstream(odd / "gfx" / "EMPTY.png"); }
  const std::string gfx = (odd / "gfx").string();
  // Neither entry counts as a theme, so both answers end with this line although gfx/ is not
  // empty.
  const std::string none = "\npoprange: no themes in " + gfx +
                           " (a theme is a sheet NAME.bmp or NAME.png there); try: poprange --data DIR THEME\n";
  f.Check({
      {"an empty PNG", f.Headless({"--data", odd.string(), "empty"}), "", 1,
       "The file EMPTY.png is empty.\npoprange: looked for " + gfx + "/EMPTY.png (named by --data)" + none},
      {"a folder", f.Headless({"--data", odd.string(), "dir"}), "", 1,
       "The file DIR.bmp is a folder, not a picture.\npoprange: looked for " + gfx + "/DIR.bmp (named by --data)" +
           none},
  });
}

// An option that is answered gives status 0 and nothing on standard error; one that is refused
// gives status 2 and a single line there, unlike the status 1 of a missing sheet. A near miss is
// answered with the option meant, without the value attached to it: --scael=2 is told of --scale.
// With nothing near, as for --colour, the line points to --help.
TEST(CommandLine, ShortFormsAndMisspeltOptionsAreAnswered) {
  const CommandLineFixture f("command_line_answers");
  f.Check({
      {"-h", {"-h", "--data", f.data}, "", 0, "", "Themes in " + f.gfx + ": NIGHT RANGE WINTER"},
      {"--help after the theme", {"RANGE", "--help"}, "", 0, "", "  -h, --help"},
      {"-V", {"-V"}, "", 0, "", std::string("poprange ") + POPRANGE_VERSION + "\n"},
      {"a misspelt option", {"--sede", "5", "RANGE"}, "", 2, "poprange: unknown option --sede; did you mean --seed?\n"},
      {"a long option with one dash",
       {"RANGE", "-fullscreen"},
       "",
       2,
       "poprange: unknown option -fullscreen; did you mean --fullscreen?\n"},
      {"a misspelt option with a value attached",
       {"--scael=2"},
       "",
       2,
       "poprange: unknown option --scael; did you mean --scale?\n"},
      {"an option near none", {"--colour", "red"}, "", 2, "poprange: unknown option --colour (try --help)\n"},
      {"an unknown letter", {"-x"}, "", 2, "poprange: unknown option -x (try --help)\n"},
      {"a switch given a value", {"--fullscreen=yes"}, "", 2, "poprange: --fullscreen takes no value\n"},
      {"a value missing at the end", {"RANGE", "--seed"}, "", 2, "poprange: option --seed needs a value\n"},
  });
}

TEST(CommandLine, ARecordingIsReplayedOrVerifiedAsItWas) {
  const CommandLineFixture f("command_line_recordings");
  f.Check({
      {"--replay with --record",
       {"--replay", "a.rec", "--record", "b.rec"},
       "",
       2,
       "poprange: --replay plays the recording as it was: it takes no --record\n"},
      {"--verify with --seed",
       {"--verify", "a.rec", "--seed", "3"},
       "",
       2,
       "poprange: --verify plays the recording as it was: it takes no --seed\n"},
      {"--replay with --headless",
       {"--headless", "--replay", "a.rec"},
       "",
       2,
       "poprange: --replay plays the recording as it was: it takes no --headless\n"},
      {"--verify with --screenshot",
       {"--verify", "a.rec", "--screenshot", "a.png"},
       "",
       2,
       "poprange: --verify plays the recording as it was: it takes no --screenshot\n"},
      {"both at once",
       {"--replay", "a.rec", "--verify", "a.rec"},
       "",
       2,
       "poprange: --replay and --verify go one at a time\n"},
      {"--json without --verify",
       {"--json", "RANGE"},
       "",
       2,
       "poprange: --json goes with --verify, whose answer it prints as JSON\n"},
      {"one file for both records",
       {"--record", "a.rec", "--record-text", "./a.rec", "RANGE"},
       "",
       2,
       "poprange: --record-text ./a.rec is the file --record writes; name another file\n"},
  });
}

// high/recordings/RANGE/1.rec, as the table names a kept game, is found in
// the data folder or the player's own one from any folder; a file that is
// not there says so and where kept games are, and a damaged one that it is.
TEST(CommandLine, ARecordingIsLookedForWhereTheTablesKeepTheirGames) {
  const auto dir = testing::ScratchDir("recording_places");
  const std::filesystem::path data = dir / "data", mine = dir / "mine" / "poprange", elsewhere = dir / "elsewhere";
  std::filesystem::create_directories(data / "gfx");
  std::filesystem::create_directories(data / "high" / "recordings" / "RANGE");
  std::filesystem::create_directories(mine / "high" / "recordings" / "NIGHT");
  std::filesystem::create_directories(elsewhere);
  // A recording's first line and length, then bytes no packer wrote.
  const std::string damaged = std::string("poprange recording 1\n\x64\0\0\0\x78\xda", 27) + std::string(40, '\xff');
  std::ofstream(data / "high" / "recordings" / "RANGE" / "1.rec", std::ios::binary) << damaged;
  std::ofstream(mine / "high" / "recordings" / "NIGHT" / "1.rec", std::ios::binary) << damaged;
  const testing::EnvChanges env{{"XDG_DATA_HOME", (dir / "mine").string()}};
  auto replay = [&](const std::string& file) {
    return testing::RunToEnd({POPRANGE_EXE, "--data", data.string(), "--replay", file},
                             {.env = env, .dir = elsewhere.string(), .timeout = 10s});
  };
  const struct {
    std::string file, err;
  } cases[] = {
      {"high/recordings/RANGE/1.rec",
       (data / "high/recordings/RANGE/1.rec").string() + " is damaged: its packed games cannot be unpacked"},
      {"high/recordings/NIGHT/1.rec",
       (mine / "high/recordings/NIGHT/1.rec").string() + " is damaged: its packed games cannot be unpacked"},
      {"high/recordings/RANGE/2.rec", "no such file: the recording high/recordings/RANGE/2.rec (kept games are in " +
                                          (data / "high/recordings").string() + " and " +
                                          (mine / "high/recordings").string() + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const testing::ChildEnd run = replay(c.file);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "poprange: " + c.err + "\n");
  }
}

// A theme named by its sheet's file, or with .bmp or .png after it, and a
// sheet in the player's own gfx/: each plays, and its table is where it says.
TEST(CommandLine, AThemeIsNamedByItsFileOrWithItsExtension) {
  namespace fs = std::filesystem;
  const auto dir = testing::ScratchDir("theme_by_file");
  const fs::path data = dir / "data", mine = dir / "mine" / "poprange", pics = dir / "pics";
  testing::WriteTestSheet(data, "RANGE");
  testing::WriteTestSheet(mine, "OWN");
  testing::WriteTestSheet(dir / "p", "MINE");
  fs::create_directories(pics);
  fs::rename(dir / "p" / "gfx" / "MINE.bmp", pics / "mine.bmp");
  fs::copy_file(data / "gfx" / "RANGE.bmp", pics / "range.bmp");
  // Another sheet of the theme's name: one colour of its table changed.
  fs::copy_file(data / "gfx" / "RANGE.bmp", pics / "Range.BMP");
  {
    std::fstream other(pics / "Range.BMP", std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(54 + 4 * 200);
    other.put('\x11');
  }
  std::ofstream(dir / "end.txt") << "clock 36000.5\nstep 1\nthen key enter\nthen key space\n";
  const testing::EnvChanges env{{"XDG_DATA_HOME", (dir / "mine").string()}};
  const struct {
    std::vector<std::string> words;
    bool withData;
    fs::path table;
  } cases[] = {
      {{"pics/mine.bmp"}, true, mine / "high" / "MINE.dat"},
      {{"RANGE.bmp"}, true, data / "high" / "RANGE.dat"},
      {{"range.PNG"}, true, data / "high" / "RANGE.dat"},
      // The same bytes as the theme of that name: the theme's own table.
      {{(pics / "range.bmp").string()}, true, data / "high" / "RANGE.dat"},
      {{"pics/Range.BMP"}, true, {}},
      {{"own"}, false, mine / "high" / "OWN.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    fs::remove_all(data / "high");
    fs::remove_all(mine / "high");
    std::vector<std::string> argv = {POPRANGE_EXE, "--headless", "--script", (dir / "end.txt").string()};
    if (c.withData) argv.insert(argv.end(), {"--data", data.string()});
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const testing::ChildEnd run = testing::RunToEnd(argv, {.env = env, .dir = dir.string(), .timeout = 60s});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (!c.table.empty()) {
      EXPECT_TRUE(fs::is_regular_file(c.table)) << c.table;
      continue;
    }
    // A table of its own, beside the player's other tables, and none for the theme.
    EXPECT_FALSE(fs::exists(data / "high" / "RANGE.dat"));
    std::vector<std::string> tables;
    for (const auto& e : fs::directory_iterator(mine / "high"))
      if (e.is_regular_file() && e.path().extension() != ".lock") tables.push_back(e.path().filename().string());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rfind("RANGE-", 0), 0u) << tables[0];
  }
}

TEST(CommandLine, WithoutADisplayTheGameSuggestsHeadlessAndFails) {
  const auto dir = testing::ScratchDir("no_display");
  testing::WriteTestSheet(dir, "TEST");
  // Nothing to show a window on, and no driver asked for by name.
  const testing::EnvChanges env{{"DISPLAY", std::nullopt},
                                {"WAYLAND_DISPLAY", std::nullopt},
                                {"SDL_VIDEODRIVER", std::nullopt},
                                {"SDL_VIDEO_DRIVER", std::nullopt},
                                {"XDG_DATA_HOME", (dir / "user").string()}};
  const testing::ChildEnd run =
      testing::RunToEnd({POPRANGE_EXE, "--data", dir.string(), "TEST"}, {.env = env, .timeout = 10s});
  ASSERT_FALSE(run.hung) << "it waits for something";
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find(". Run with --headless to play without a display.\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
}

}  // namespace
}  // namespace poprange
