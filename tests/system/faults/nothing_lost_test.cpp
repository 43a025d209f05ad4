// Nothing lost, nothing clobbered: every failure a run can foresee is found
// before the game, and every file that was there before is there after, byte
// for byte. Each case runs the real binary in a folder of its own.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::WriteBytes;

// Every file under dir with a CRC of its bytes, so a difference reads short.
std::map<std::string, uint32_t> Snapshot(const fs::path& dir) {
  std::map<std::string, uint32_t> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Folders get no entry, so an empty folder left behind by a run is no difference between two
    // snapshots. An empty file is one: its CRC is 0, but its path is still a key.
    if (!e.is_regular_file()) continue;
    const std::string bytes = testing::ReadText(e.path());
    // The key is the path below dir, so comparing two maps shows a file added, removed or changed,
    // and a failure prints short names.
    files[fs::relative(e.path(), dir).string()] =
        static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  }
  return files;
}

// Only the first row is replaced and nothing is sorted, so the score has to be at least as high as
// the default rows for the table to stay in order. The tests lean on this: with 300 on top, a game
// of 55 comes second.
HighScoreTable WithTop(const std::string& name, int16_t score) {
  HighScoreTable t = DefaultScoreTable();
  t.highNames[0] = name;
  t.highScores[0] = score;
  return t;
}

// A whole game, then one key for the wait after it and one for the table's.
constexpr const char* kOneGame = "clock 36000.5\nstep 1\nthen key space\nthen key enter\n";
// One key only: a run that ends before the game spends it on its message and
// ends with its own status, where a failure found only after the game would
// spend it on the wait after the game and run out of keys (status 3).
constexpr const char* kOneKey = "clock 36000.5\nstep 1\nthen key space\n";

// A data folder of its own for one run of the real binary, holding the sheet of theme T and the
// script to play. Tests add their files after it is built and before Run, and name themes and
// outputs relative to it.
struct Folder {
  explicit Folder(const std::string& name, const char* script = kOneGame)
      : dir(testing::ScratchDir("nothing_lost/" + name)) {
    testing::WriteTestSheet(dir, "T");
    WriteBytes(dir / "script.txt", script);
  }
  // Appends the case's own arguments to the common ones and starts the binary inside dir, so that
  // a relative argument such as "game.rec" means a file there. The per-user path leads through
  // script.txt, which is a regular file, so no folder can be made below it, whoever runs the test.
  testing::ChildEnd Run(std::vector<std::string> extra) const {
    std::vector<std::string> argv{POPRANGE_EXE, "--headless", "--script", (dir / "script.txt").string(),
                                  "--data",     dir.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // No per-user folder to fall back on: a table that cannot be saved in the
    // data folder cannot be saved anywhere.
    const testing::EnvChanges env{{"XDG_DATA_HOME", (dir / "script.txt" / "user").string()}};
    return testing::RunToEnd(argv, {.env = env, .dir = dir.string(), .timeout = 60s});
  }
  fs::path dir;
};

// Each case sets up a fresh folder, runs the binary with one key only and expects its status, its
// message and an unchanged set of files. The length 8 given with the junk bytes keeps the zero
// byte, where a plain literal would end, and "\x7f" stands apart from "ELF" because the E would
// otherwise be read as one more hex digit.
TEST(NothingLost, FailuresAreFoundBeforeTheGameAndEveryFileIsKept) {
  // A program's first bytes: the zero byte marks it as no text file.
  const std::string junk = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01\0",
                               8) +
                           FormatScoreTable(DefaultScoreTable());
  struct Case {
    // Names the scratch folder as well as the failure trace, so each case needs a name of its own.
    const char* name;
    // Runs once the sheet and the script are in place. It is left empty when the case needs
    // nothing more, and calling an empty std::function throws, so the loop tests it first.
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> args;  // after the common ones; the theme last
    // In these cases 1 stands for a score table that cannot be read or written, and 2 for an
    // argument that is refused.
    int status;
    std::string said;  // found in standard error
  } cases[] = {
      {"table_of_junk",
       [&](const fs::path& d) { WriteBytes(d / "high" / "T.dat", junk); },
       {"T"},
       1,
       "cannot be read: line 1 holds a byte that is not text"},
      {"table_read_only",
       [](const fs::path& d) {
         // The bytes go in before the permissions change, since an ordinary user could not write
         // the file afterwards. Setting owner_read replaces the whole mode, so no write bit is
         // left for anyone, yet Snapshot can still read the file.
         WriteBytes(d / "high" / "T.dat", FormatScoreTable(WithTop("OLD", 300)));
         fs::permissions(d / "high" / "T.dat", fs::perms::owner_read);
       },
       {"T"},
       1,
       "cannot be written: it is read-only"},
      {"high_is_a_file",
       [](const fs::path& d) { WriteBytes(d / "high", "my notes\n"); },
       {"T"},
       1,
       "cannot be written"},
      {"record_to_a_folder",
       [](const fs::path& d) { fs::create_directories(d / "out"); },
       {"--record", "out", "T"},
       2,
       "--record out is a folder"},
      {"trace_to_a_missing_folder", {}, {"--trace", "none/t.jsonl", "T"}, 2, "there is no folder none"},
      {"screenshot_under_a_file",
       [](const fs::path& d) { WriteBytes(d / "notes.txt", "mine\n"); },
       {"--screenshot", "notes.txt/shot.png", "T"},
       2,
       "notes.txt is not a folder"},
      {"screenshot_not_png", {}, {"--screenshot", "shot.bmp", "T"}, 2, "writes a PNG picture"},
      {"record_over_the_table",
       [](const fs::path& d) { WriteBytes(d / "high" / "T.dat", FormatScoreTable(WithTop("OLD", 300))); },
       {"--record", "high/T.dat", "T"},
       2,
       "is the score table"},
      {"record_over_the_table_spelt_otherwise",
       [](const fs::path& d) { WriteBytes(d / "high" / "T.dat", FormatScoreTable(WithTop("OLD", 300))); },
       {"--record", "gfx/../high/./T.dat", "T"},
       2,
       "is the score table"},
      {"trace_over_the_sheet", {}, {"--trace", "gfx/T.bmp", "T"}, 2, "is the theme's sheet"},
      {"record_and_trace_one_file",
       {},
       {"--record", "both.txt", "--trace", "./both.txt", "T"},
       2,
       "is the file --record writes"},
      {"record_over_a_kept_game",
       [](const fs::path& d) { WriteBytes(d / "high" / "recordings" / "T" / "1.rec", "the best game"); },
       {"--record-text", "high/recordings/T/1.rec", "T"},
       2,
       "--record-text high/recordings/T/1.rec is a game kept beside the score table"},
      {"record_and_record_text_one_file",
       {},
       {"--record", "game.rec", "--record-text", "./game.rec", "T"},
       2,
       "is the file --record writes"},
      {"record_over_a_file_that_is_there",
       [](const fs::path& d) { WriteBytes(d / "game.rec", "last night's game"); },
       {"--record", "game.rec", "T"},
       2,
       "--record game.rec is already there; add --force to replace it"},
      {"record_text_over_a_file_that_is_there",
       [](const fs::path& d) { WriteBytes(d / "game.txt", "last night's game"); },
       {"--record-text", "game.txt", "T"},
       2,
       "--record-text game.txt is already there; add --force"},
      {"record_over_the_script_played", {}, {"--record", "script.txt", "T"}, 2, "is the script the run plays"},
      {"record_over_the_script_played_forced",
       {},
       {"--force", "--record-text", "./script.txt", "T"},
       2,
       "--record-text ./script.txt is the script the run plays; name another file"},
      {"trace_over_the_script_played", {}, {"--trace", "script.txt", "T"}, 2, "is the script the run plays"},
      {"template_over_a_painting",
       [](const fs::path& d) { WriteBytes(d / "mine.bmp", "my painting"); },
       {"--make-template", "mine.bmp"},
       2,
       "mine.bmp is already there; add --force"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder folder(c.name, kOneKey);
    if (c.setup) c.setup(folder.dir);
    // Taken after the setup, so the files the case put there count among those that must be kept.
    const auto before = Snapshot(folder.dir);
    const testing::ChildEnd end = folder.Run(c.args);
    EXPECT_EQ(end.exitStatus, c.status) << end.err;
    EXPECT_NE(end.err.find(c.said), std::string::npos) << end.err;
    // Equal maps mean that no file was changed, removed or added, which also rules out a
    // half-written output or a new score table.
    EXPECT_EQ(Snapshot(folder.dir), before) << "every file there before is kept, and nothing is added";
  }
}

// The counterpart of the template_over_a_painting case above: the same file is in the way, but
// --force is given.
TEST(NothingLost, TheTemplateIsReplacedOnlyWhenAskedTo) {
  const Folder folder("template_forced");
  WriteBytes(folder.dir / "mine.bmp", "my painting");
  const testing::ChildEnd end = folder.Run({"--make-template", "mine.bmp", "--force"});
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  // A BMP file begins with the letters BM and the old text with "my", so these two bytes are
  // enough to tell that the painting was replaced.
  EXPECT_EQ(testing::ReadText(folder.dir / "mine.bmp").substr(0, 2), "BM");
}

// The forced counterpart of the two refusals above for a file already there. It plays a whole
// game, so the folder keeps its default script with a key for each of the two waits.
TEST(NothingLost, ARecordingReplacesAFileOnlyWhenAskedTo) {
  for (const char* option : {"--record", "--record-text"}) {
    SCOPED_TRACE(option);
    const Folder folder(std::string("record_forced") + option);
    WriteBytes(folder.dir / "game.rec", "last night's game");
    const testing::ChildEnd end = folder.Run({option, "game.rec", "--force", "T"});
    EXPECT_EQ(end.exitStatus, 0) << end.err;
    EXPECT_NE(testing::ReadText(folder.dir / "game.rec"), "last night's game");
  }
}

TEST(NothingLost, AScreenshotTheDiskHasNoRoomForFailsTheRun) {
  // Only the folder and its script are used here. Run has no way to pass the setup hook that
  // limits the file size, so the command line is spelt out below.
  const Folder folder("screenshot_disk_full");
  // Room for the 150-byte table, not for the picture.
  const testing::ChildEnd end =
      testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", (folder.dir / "script.txt").string(), "--data",
                         folder.dir.string(), "--screenshot", "shot.png", "T"},
                        {.env = {{"XDG_DATA_HOME", (folder.dir / "script.txt" / "user").string()}},
                         .dir = folder.dir.string(),
                         .setup = [] { testing::LimitFileSize(200); },
                         .timeout = 60s});
  // A lack of room shows only when the picture is written, so this failure comes from a run whose
  // game was played. It must still end with 1, leave no partial picture and not cost the player
  // the table.
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  EXPECT_NE(end.err.find("cannot write the screenshot shot.png"), std::string::npos) << end.err;
  EXPECT_FALSE(fs::exists(folder.dir / "shot.png"));
  EXPECT_TRUE(fs::exists(folder.dir / "high" / "T.dat")) << "the table was saved";
}

// Each table is stored under another spelling of high/T.dat while the theme is given as T. The run
// must update that very file, so it is loaded again by the path it was written to.
TEST(NothingLost, TablesAndFoldersAreFoundWhateverTheirCase) {
  const struct {
    const char* high;
    const char* file;
  } cases[] = {{"high", "t.dat"}, {"high", "T.DAT"}, {"High", "T.dat"}, {"HIGH", "t.Dat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.high) + "/" + c.file);
    const Folder folder(std::string("case_") + c.high + "_" + c.file);
    const fs::path table = folder.dir / c.high / c.file;
    WriteBytes(table, FormatScoreTable(WithTop("SYSTEM", 30000)));
    const testing::ChildEnd end = folder.Run({"T"});
    EXPECT_EQ(end.exitStatus, 0) << end.err;
    const TableLoad load = LoadScoreFile(table);
    ASSERT_EQ(load.kind, TableLoad::Kind::Table);
    EXPECT_EQ(load.table.highNames[0], "SYSTEM");
    EXPECT_EQ(load.table.highScores[9], 0) << "the game's 0 took the last place";
    std::size_t files = 0;
    // The search covers the whole folder, so a second table in another spelling of "high" would be
    // counted too. The comparison is exact, and a new case with another spelling of the extension
    // has to be added here.
    for (const auto& e : fs::recursive_directory_iterator(folder.dir))
      if (e.path().extension() == ".dat" || e.path().extension() == ".DAT" || e.path().extension() == ".Dat") ++files;
    EXPECT_EQ(files, 1u) << "no fresh table beside the player's";
  }
  // The sheets' folder too.
  const Folder folder("case_gfx");
  // The constructor has already written the sheet into gfx, so the folder can only be renamed now.
  // A status of 0 then shows that the sheet was found under GFX.
  fs::rename(folder.dir / "gfx", folder.dir / "GFX");
  EXPECT_EQ(folder.Run({"T"}).exitStatus, 0);
}

// --- the table's place, as the program finds it ------------------------------

// The end of a game of 55 points, the name ME typed, on the table as checked.
ScoresOutcome EndWith55ForMe(const TableCheck& check) {
  // Plays the end of the game inside the test process. All input is queued beforehand, because
  // nothing can add any once RunToEnd has begun: the name with its Enter, then a key for the wait.
  // This RunToEnd drives the machine and is not the one in testing that starts a child process.
  // The game gets the table that FindTable read earlier, even if the file has changed since.
  HeadlessPlatform port;
  Machine machine{port};
  port.AddThenText("ME\r");
  port.AddThenKeys({' '});
  HighScoreTable table;
  const TableGame game{check.place, check.table, 55, 15};
  return RunToEnd(machine, ShowHighScores(machine, game, table));
}

// Tests of FindTable and of the save after it, mostly without starting the binary. Each test gets
// a scratch folder under its own name, with a data and a user path below it; the fixture creates
// neither, so a test decides what exists.
class TablePlaces : public ::testing::Test {
 protected:
  TablePlaces()
      : dir_(testing::ScratchDir(std::string("table_places/") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
  // The installed table made read-only: even root cannot write past the game's own check.
  void InstallReadOnly(const HighScoreTable& table) {
    WriteBytes(Data() / "high" / "T.dat", FormatScoreTable(table));
    fs::permissions(Data() / "high" / "T.dat", fs::perms::owner_read);
  }
  fs::path Data() const { return dir_ / "data"; }
  // Handed to FindTable as the game's own folder, so the table is user/high/T.dat. The binary,
  // given XDG_DATA_HOME, puts "poprange" in between, as the whole-game run below shows.
  fs::path User() const { return dir_ / "user"; }
  fs::path dir_;
};

TEST_F(TablePlaces, AnUnwritableInstallPlaysIntoThePlayersOwnTableStartingFromIt) {
  InstallReadOnly(WithTop("SYSTEM", 30000));
  // Kept to compare at the end: the save must go to the player's table and leave the installed one
  // byte for byte as it was.
  const std::string installed = testing::ReadText(Data() / "high" / "T.dat");
  const TableCheck check = FindTable(Data(), User(), "T");
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.place.file, User() / "high" / "T.dat") << "not doubled: user/high, not user/poprange/high";
  EXPECT_EQ(check.place.seedFrom, Data() / "high" / "T.dat");

  const ScoresOutcome out = EndWith55ForMe(check);
  EXPECT_EQ(out.status, 0) << out.message;
  const TableLoad mine = LoadScoreFile(User() / "high" / "T.dat");
  ASSERT_EQ(mine.kind, TableLoad::Kind::Table);
  EXPECT_EQ(mine.table.highNames[0], "SYSTEM") << "the installed entries still show";
  // The new table starts from the installed one, so 55 ranks below SYSTEM's 30000 and takes the
  // second row.
  EXPECT_EQ(mine.table.highNames[1], "ME");
  EXPECT_EQ(testing::ReadText(Data() / "high" / "T.dat"), installed);
}

TEST_F(TablePlaces, AReadOnlyTableInAFolderThePlayerMayWriteSaysWhereTheScoreWent) {
  InstallReadOnly(WithTop("SYSTEM", 30000));
  const TableCheck check = FindTable(Data(), User(), "T");
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.place.readOnly, Data() / "high" / "T.dat");
  // EndWith55ForMe is repeated here in full because its machine is gone when it returns, and this
  // test has to read the screen afterwards.
  HeadlessPlatform port;
  Machine machine{port};
  port.AddThenText("ME\r");
  port.AddThenKeys({' '});
  HighScoreTable table;
  const TableGame game{check.place, check.table, 55, 15};
  EXPECT_EQ(RunToEnd(machine, ShowHighScores(machine, game, table)).status, 0);
  std::string screen;
  // The rows are joined with spaces because the notice may run over several of them. The search
  // stops at the first slash of the path, as the rest depends on where the scratch folder lies.
  for (int row = 17; row <= 25; ++row) screen += machine.text.Row(row) + " ";
  EXPECT_NE(screen.find("The file T.dat is read-only: this game's score goes to /"), std::string::npos) << screen;

  // The whole game says it on standard error before it starts.
  Folder folder("read_only_table");
  WriteBytes(folder.dir / "high" / "T.dat", FormatScoreTable(WithTop("SYSTEM", 30000)));
  fs::permissions(folder.dir / "high" / "T.dat", fs::perms::owner_read);
  // Unlike the path that Folder::Run sets, this one can be created, so the run has somewhere to
  // save and ends with 0.
  const fs::path user = folder.dir / "user";
  const testing::ChildEnd end =
      testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", (folder.dir / "script.txt").string(), "--data",
                         folder.dir.string(), "T"},
                        {.env = {{"XDG_DATA_HOME", user.string()}}, .dir = folder.dir.string(), .timeout = 60s});
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  // The whole of standard error is compared, so any further message fails the test too.
  EXPECT_EQ(end.err, "The file " + (folder.dir / "high" / "T.dat").string() +
                         " is read-only: this game's score goes to " + (user / "poprange" / "high" / "T.dat").string() +
                         ".\n");
  EXPECT_TRUE(fs::exists(user / "poprange" / "high" / "T.dat"));
}

TEST_F(TablePlaces, AFirstSaveCutShortLeavesNothingPastTheNextStart) {
  // Killed before its journal was in: the temporaries, and no table.
  const fs::path high = Data() / "high";
  // This temporary holds a complete table that would load, so the test shows that such a file is
  // removed and not taken for the player's table.
  WriteBytes(high / "T.dat.a1b2c3.tmp", FormatScoreTable(WithTop("CUT", 50)));
  WriteBytes(high / "recordings" / "T" / "1.rec.d4e5f6.tmp", "a game");
  // The empty user path leaves no second place to look. No game is played here, so the tidying
  // must be done by FindTable itself.
  const TableCheck check = FindTable(Data(), {}, "T");
  ASSERT_EQ(check.problem, "");
  EXPECT_FALSE(fs::exists(high / "T.dat.a1b2c3.tmp"));
  EXPECT_FALSE(fs::exists(high / "recordings" / "T" / "1.rec.d4e5f6.tmp"));
  EXPECT_FALSE(fs::exists(high / "T.dat")) << "nothing was committed";
}

TEST_F(TablePlaces, NoPlaceToWriteIsSaidNamingBothFiles) {
  InstallReadOnly(DefaultScoreTable());
  // A regular file in the folder's place blocks the fallback whatever the user's rights, so both
  // places fail and the problem has to name each.
  WriteBytes(User() / "high", "a file where the folder would be\n");
  const TableCheck check = FindTable(Data(), User(), "T");
  EXPECT_NE(check.problem.find("The file " + (Data() / "high" / "T.dat").string() + " cannot be written"),
            std::string::npos)
      << check.problem;
  EXPECT_NE(check.problem.find((User() / "high" / "T.dat").string()), std::string::npos) << check.problem;
}

TEST_F(TablePlaces, ATableThatBreaksDuringTheGameIsSavedBesideItAndTheOldOneKept) {
  WriteBytes(Data() / "high" / "T.dat", FormatScoreTable(WithTop("OLD", 300)));
  // The order matters: the good table is read here, the file is broken after that, and only the
  // save at the end of the game meets the damage.
  const TableCheck check = FindTable(Data(), {}, "T");
  ASSERT_EQ(check.problem, "");
  const std::string broken = "garbage\x01\r\n";
  WriteBytes(Data() / "high" / "T.dat", broken);  // meanwhile, something wrote over it

  const ScoresOutcome out = EndWith55ForMe(check);
  // The score is not lost, but the status is still 1, because it did not go into the table the
  // player expects.
  EXPECT_EQ(out.status, 1);
  const fs::path saved = Data() / "high" / "T-saved.dat";
  EXPECT_NE(out.message.find("The new table is in " + saved.string()), std::string::npos) << out.message;
  EXPECT_EQ(testing::ReadText(Data() / "high" / "T.dat"), broken) << "the broken file is left as it was";
  const TableLoad rescued = LoadScoreFile(saved);
  ASSERT_EQ(rescued.kind, TableLoad::Kind::Table);
  // OLD can only come from the table read before the damage. Its 300 stays ahead of the 55 just
  // scored.
  EXPECT_EQ(rescued.table.highNames[0], "OLD");
  EXPECT_EQ(rescued.table.highNames[1], "ME");
}

}  // namespace
}  // namespace poprange
