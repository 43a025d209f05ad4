// Faults around the score table that must cost the player nothing: whatever
// goes wrong, the old table is whole afterwards and the message names the
// file. The game runs as the real binary where the fault is the
// surroundings, and a forked copy of this process where the fault must land
// inside the save itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "files/file_lock.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using testing::ReadText;

using testing::WriteBytes;

HighScoreTable Numbered(int16_t first) {
  HighScoreTable t;
  for (std::size_t k = 0; k < 10; ++k) {
    t.highNames[k] = "P" + std::to_string(first) + "-" + std::to_string(k);
    t.highScores[k] = static_cast<int16_t>(first - 10 * static_cast<int>(k));
  }
  return t;
}

bool Same(const HighScoreTable& a, const HighScoreTable& b) {
  return a.highNames == b.highNames && a.highScores == b.highScores;
}

// A data folder with a sheet, where a game of THEME "T" ends with the score 0
// and, since the old table's last entry is below 0, earns a place: the table
// changes and must be saved. The name entry ends at once with the Enter that
// ended the game's wait.
struct GameFolder {
  explicit GameFolder(const std::string& name) : GameFolder(testing::ScratchDir("faults/" + name), POPRANGE_EXE) {}
  GameFolder(const fs::path& folder, const std::string& binary, testing::EnvChanges childEnv = {})
      : dir(folder), exe(binary), env(std::move(childEnv)) {
    testing::WriteTestSheet(dir, "T");
    WriteBytes(dir / "script.txt", "clock 36000.5\nstep 1\nthen key enter\nthen key space\n");
    old = FormatScoreTable(Numbered(40));  // scores 40 down to -50
  }
  fs::path Table() const { return dir / "high" / "T.dat"; }
  void WriteOldTable() const { WriteBytes(Table(), old); }
  ChildEnd Play(const std::function<void()>& setup = {}) const {
    testing::EnvChanges childEnv = env;
    childEnv["XDG_DATA_HOME"] = userData.string();
    return testing::RunToEnd(
        {exe, "--headless", "--script", (dir / "script.txt").string(), "--data", dir.string(), "T"},
        {.env = childEnv, .dir = dir.string(), .setup = setup});
  }
  fs::path dir;
  // None by default: a table that cannot be saved in the data folder cannot be saved.
  fs::path userData = dir / "script.txt" / "user";
  std::string exe;
  testing::EnvChanges env;
  std::string old;
};

// A folder under /tmp with a copy of the game in it, and of whatever else the
// child needs, for a child that runs as nobody: the build tree may lie where
// nobody cannot reach it (/root).
struct NobodysFolder {
  NobodysFolder() {
    std::string pattern = (fs::temp_directory_path() / "poprange-faults-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    fs::copy_file(POPRANGE_EXE, dir / "poprange");
    env = testing::EnvForNobody(dir);
  }
  GameFolder Game() const { return {dir / "data", (dir / "poprange").string(), env}; }
  ~NobodysFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  testing::EnvChanges env;
};

// Makes sure a child lost nothing: how it ended, and that it said which file.
void ExpectRefusedNamingTheFile(const ChildEnd& end, const fs::path& file, const std::string& what) {
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.signal, 0) << end.err;
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  EXPECT_NE(end.err.find("The file " + file.string() + " cannot be " + what), std::string::npos) << end.err;
}

TEST(TableFaults, TheGameSavesItsTableWhenNothingIsWrong) {
  // The other tests depend on this: the game does reach the save.
  GameFolder game("control");
  game.WriteOldTable();
  const ChildEnd end = game.Play();
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  const TableLoad load = LoadScoreFile(game.Table());
  ASSERT_EQ(load.kind, TableLoad::Kind::Table);
  EXPECT_EQ(load.table.highScores[9], -40) << "the place taken from -50";
}

TEST(TableFaults, AReadOnlyTableOrFolderKeepsTheOldTable) {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms readWrite = readOnly | fs::perms::owner_write;
  struct Case {
    const char* name;
    fs::perms fileMode;
    bool folderReadOnly;
  } cases[] = {
      // A read-only file in a writable folder: renaming over it would work,
      // but the player asked for the table to stay.
      {"read_only_file", readOnly, false},
      // Neither the file nor its folder may be written by the player. Root
      // writes through modes, so there the game runs as nobody, in a folder
      // and beside a file that are root's.
      {"read_only_folder", readWrite, true},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool asNobody = c.folderReadOnly && root;
    std::optional<NobodysFolder> tmp;
    if (asNobody) tmp.emplace();
    const GameFolder game = tmp ? tmp->Game() : GameFolder(c.name);
    game.WriteOldTable();
    const fs::path high = game.Table().parent_path();
    fs::permissions(game.Table(), c.fileMode);
    if (c.folderReadOnly && !root) fs::permissions(high, fs::perms::owner_read | fs::perms::owner_exec);
    const ChildEnd end = game.Play([&] {
      if (asNobody && !testing::BecomeNobody()) _exit(125);
    });
    fs::permissions(high, fs::perms::owner_all);
    fs::permissions(game.Table(), readWrite);
    ASSERT_NE(end.exitStatus, 125) << "could not become nobody";
    ExpectRefusedNamingTheFile(end, game.Table(), "written");
    EXPECT_EQ(ReadText(game.Table()), game.old);
    EXPECT_FALSE(testing::TemporaryLeftBeside(game.Table()));
  }
}

TEST(TableFaults, AHighPathThatIsAFileIsLeftAlone) {
  GameFolder game("high_is_a_file");
  const std::string notes = "not a folder: the player's notes\n";
  WriteBytes(game.dir / "high", notes);
  const ChildEnd end = game.Play();
  ExpectRefusedNamingTheFile(end, game.Table(), "written");
  EXPECT_EQ(ReadText(game.dir / "high"), notes);
}

TEST(TableFaults, AFullDiskDuringTheSaveKeepsTheOldTable) {
  // A file-size limit makes the disk "fill" after that many bytes of the
  // temporary: at its very start, inside it, and one byte short of the end.
  const HighScoreTable fresh = Numbered(900);
  const std::size_t full = FormatScoreTable(fresh).size();
  const fs::path dir = testing::ScratchDir("faults/disk_full");
  const fs::path file = dir / "T.dat";
  const std::string old = FormatScoreTable(Numbered(40));
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, full / 2, full - 1, full}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    WriteBytes(file, old);
    const ChildEnd end =
        testing::RunForked([&] { return SaveScoreFile(file, fresh); }, [&] { testing::LimitFileSize(limit); });
    ASSERT_EQ(end.exitStatus, 0) << end.err;
    EXPECT_FALSE(testing::TemporaryLeftBeside(file));
    if (limit == full) {
      // Room for exactly the table: the limit is what failed the others.
      EXPECT_EQ(end.out, "");
      EXPECT_EQ(ReadText(file), FormatScoreTable(fresh));
      continue;
    }
    EXPECT_EQ(end.out.rfind("The file " + file.string() + " cannot be written: writing ", 0), 0u) << end.out;
    EXPECT_EQ(ReadText(file), old);
  }

  // The same through the game: the player sees the message, the table stays.
  GameFolder game("disk_full_game");
  game.WriteOldTable();
  const ChildEnd end = game.Play([] { testing::LimitFileSize(20); });
  ExpectRefusedNamingTheFile(end, game.Table(), "written");
  EXPECT_EQ(ReadText(game.Table()), game.old);
  EXPECT_FALSE(testing::TemporaryLeftBeside(game.Table()));
}

TEST(TableFaults, ALockHeldByAnotherGameIsWaitedForThenTheScoreKeptAside) {
  GameFolder game("lock_held");
  game.WriteOldTable();
  const FileLock held(game.Table());  // another game, stuck in its save
  ASSERT_TRUE(held.Locked()) << held.Why();
  const auto before = std::chrono::steady_clock::now();
  const ChildEnd end = game.Play();
  EXPECT_GE(std::chrono::steady_clock::now() - before, kLockPatience) << "waited its time";
  ExpectRefusedNamingTheFile(end, game.Table(),
                             "written: its lock T.dat.lock has been held by another game for more than 10 seconds");
  EXPECT_EQ(ReadText(game.Table()), game.old);
  const TableLoad aside = LoadScoreFile(game.dir / "high" / "T-saved.dat");
  ASSERT_EQ(aside.kind, TableLoad::Kind::Table) << end.err;
  EXPECT_EQ(aside.table.highScores[5], 0) << "the game's 0, below the old 0";
  EXPECT_EQ(aside.table.highScores[9], -40);
}

TEST(TableFaults, AKillDuringTheSaveLeavesAWholeTable) {
  // A child saves two tables in turn as fast as it can and is killed at a
  // random moment; each time, the file must read as one whole table.
  const fs::path dir = testing::ScratchDir("faults/killed");
  const fs::path file = dir / "T.dat";
  const HighScoreTable first = Numbered(40), a = Numbered(500), b = Numbered(7000);
  ASSERT_EQ(SaveScoreFile(file, first), "");
  std::mt19937 random(12345);
  int leftTemporaries = 0;
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      (void)!write(ready[1], "r", 1);
      for (unsigned i = 0;; ++i) SaveScoreFile(file, i % 2 ? a : b);
    }
    close(ready[1]);
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<unsigned>(50, 4000)(random));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    leftTemporaries += testing::TemporaryLeftBeside(file);

    const TableLoad load = LoadScoreFile(file);
    ASSERT_EQ(load.kind, TableLoad::Kind::Table) << "round " << round << ": " << load.message;
    EXPECT_TRUE(Same(load.table, first) || Same(load.table, a) || Same(load.table, b)) << "round " << round;
  }
  // A temporary left by a kill is no obstacle to the next save, and the
  // next start clears it away.
  EXPECT_EQ(SaveScoreFile(file, first), "");
  EXPECT_TRUE(Same(LoadScoreFile(file).table, first));
  TidyTable(TablePlace{file, {}, {}, {}, {}}, "T");
  EXPECT_FALSE(testing::TemporaryLeftBeside(file));
  std::printf("[ info ] %d of 40 kills left a temporary behind\n", leftTemporaries);
}

TEST(TableFaults, AHundredMegabytesOfJunkIsRefusedUnreadAndKept) {
  GameFolder game("junk");
  fs::create_directories(game.Table().parent_path());
  {
    std::ofstream out(game.Table(), std::ios::binary);
    std::mt19937_64 random(99);
    std::vector<uint64_t> block(1 << 16);
    for (int i = 0; i < 200; ++i) {  // 200 blocks of 512 KiB
      for (uint64_t& w : block) w = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  const auto size = fs::file_size(game.Table());
  ASSERT_EQ(size, 100u << 20);
  const auto written = fs::last_write_time(game.Table());

  const ChildEnd end = game.Play();
  ExpectRefusedNamingTheFile(end, game.Table(), "read");
  EXPECT_NE(end.err.find("104857600 bytes long"), std::string::npos) << end.err;
  // The game reads none of it: far less memory than the file holds.
  EXPECT_LT(end.maxRssKb, 200 * 1024);
  EXPECT_EQ(fs::file_size(game.Table()), size);
  EXPECT_EQ(fs::last_write_time(game.Table()), written);
  EXPECT_FALSE(testing::TemporaryLeftBeside(game.Table()));
  fs::remove(game.Table());
}

TEST(TableFaults, ATableThatIsNoFileIsRefusedWithoutWaitingOnIt) {
  // A pipe would block a reader forever, a device never end.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"folder", [](const fs::path& p) { WriteBytes(p / "inside", "x"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(std::string("not_a_file_") + c.name);
    fs::create_directories(game.Table().parent_path());
    c.make(game.Table());
    const fs::file_type before = fs::symlink_status(game.Table()).type();
    const ChildEnd end = game.Play();
    ExpectRefusedNamingTheFile(end, game.Table(), "read");
    EXPECT_EQ(fs::symlink_status(game.Table()).type(), before);
  }
}

}  // namespace
}  // namespace poprange

namespace poprange {
namespace {

// The entries of the table the control game leaves: the old rows but the
// last, and the new score 0 with the empty name below the old 0.
bool HoldsTheNewScore(const fs::path& table) {
  const TableLoad load = LoadScoreFile(table);
  return load.kind == TableLoad::Kind::Table && load.table.highScores[9] == -40 && load.table.highScores[5] == 0 &&
         load.table.highNames[5].empty();
}

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st;
}

TEST(SharedTables, LinksModesAndShutFoldersKeepTheTableShared) {
  if (geteuid() != 0) GTEST_SKIP() << "these cases need root to set owners and to become nobody";
  struct Case {
    const char* name;
    bool asNobody;
    std::function<void(GameFolder&)> setup;
    std::function<void(const GameFolder&)> check;
    std::string said = {};  // in standard error; empty: nothing is said
  } cases[] = {
      {"table_is_a_link", false,
       [](const GameFolder& g) {
         WriteBytes(g.dir / "synced" / "T.dat", g.old);
         fs::create_directories(g.Table().parent_path());
         fs::create_symlink("../synced/T.dat", g.Table());
       },
       [](const GameFolder& g) {
         EXPECT_TRUE(fs::is_symlink(g.Table())) << "the link stays";
         EXPECT_TRUE(HoldsTheNewScore(g.dir / "synced" / "T.dat")) << "the score is where the link points";
         EXPECT_FALSE(testing::TemporaryLeftBeside(g.dir / "synced" / "T.dat"));
       }},
      {"mode_owner_and_group_kept", false,
       [](const GameFolder& g) {
         g.WriteOldTable();
         ASSERT_EQ(chown(g.Table().c_str(), 65534, 65534), 0);
         fs::permissions(g.Table(), static_cast<fs::perms>(0664));
       },
       [](const GameFolder& g) {
         const struct stat st = StatOf(g.Table());
         EXPECT_EQ(st.st_mode & 07777, 0664u);
         EXPECT_EQ(st.st_uid, 65534u);
         EXPECT_EQ(st.st_gid, 65534u);
         EXPECT_TRUE(HoldsTheNewScore(g.Table()));
       }},
      {"shared_mode_kept_for_another_player", true,
       [](const GameFolder& g) {
         g.WriteOldTable();
         fs::permissions(g.Table().parent_path(), static_cast<fs::perms>(0777));
         fs::permissions(g.Table(), static_cast<fs::perms>(0666));
       },
       [](const GameFolder& g) {
         EXPECT_EQ(StatOf(g.Table()).st_mode & 07777, 0666u) << "the other players may still write it";
         EXPECT_TRUE(HoldsTheNewScore(g.Table()));
       }},
      {"shut_folder_writable_table", true,
       [](const GameFolder& g) {
         g.WriteOldTable();
         fs::permissions(g.Table(), static_cast<fs::perms>(0666));
         fs::permissions(g.Table().parent_path(), static_cast<fs::perms>(0555));
       },
       [](const GameFolder& g) {
         EXPECT_TRUE(HoldsTheNewScore(g.Table())) << "written in place";
         EXPECT_EQ(StatOf(g.Table()).st_uid, 0u) << "the same file, not a new one";
         EXPECT_FALSE(fs::exists(g.Table().parent_path() / "recordings")) << "no room for recordings: none kept";
       }},
      {"shut_folder_with_a_shared_recordings_folder", true,
       [](const GameFolder& g) {
         g.WriteOldTable();
         fs::permissions(g.Table(), static_cast<fs::perms>(0666));
         fs::create_directories(g.dir / "high" / "recordings" / "T");
         fs::permissions(g.dir / "high" / "recordings" / "T", static_cast<fs::perms>(0777));
         fs::permissions(g.Table().parent_path(), static_cast<fs::perms>(0555));
       },
       [](const GameFolder& g) {
         EXPECT_TRUE(HoldsTheNewScore(g.Table()));
         EXPECT_TRUE(fs::is_empty(g.dir / "high" / "recordings" / "T"))
             << "a table written in place cannot change in one step with its recordings: none kept";
       }},
      {"headless_player_who_cannot_write_the_data_folder", true,
       [](GameFolder& g) {
         g.WriteOldTable();
         g.userData = g.dir.parent_path() / "user";
         fs::create_directories(g.userData);
         fs::permissions(g.userData, fs::perms::all);
       },
       [](const GameFolder& g) {
         EXPECT_EQ(ReadText(g.Table()), g.old) << "the installed table stays";
         EXPECT_TRUE(HoldsTheNewScore(g.userData / "poprange" / "high" / "T.dat")) << "the player's own starts from it";
       }},
      {"links_planted_at_names_the_game_writes", false,
       [](const GameFolder& g) {
         g.WriteOldTable();
         WriteBytes(g.dir / "victim", "mine");
         const fs::path high = g.Table().parent_path();
         for (const char* name : {"T.dat.tmp", "T.dat.saving", ".poprange-write-test"})
           fs::create_symlink("../victim", high / name);
         fs::create_symlink("../nothing-here", high / "T.dat.aaaaaa.tmp");
       },
       [](const GameFolder& g) {
         EXPECT_EQ(ReadText(g.dir / "victim"), "mine");
         EXPECT_FALSE(fs::exists(g.dir / "nothing-here")) << "nothing made through a link to nothing";
         EXPECT_TRUE(HoldsTheNewScore(g.Table()));
       },
       "T.dat.saving is left as it is, and nothing it lists is done: it is not a plain file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NobodysFolder tmp;
    GameFolder game = tmp.Game();
    c.setup(game);
    const ChildEnd end = game.Play([&] {
      if (c.asNobody && !testing::BecomeNobody()) _exit(125);
    });
    fs::permissions(game.dir / "high", fs::perms::owner_all);
    ASSERT_NE(end.exitStatus, 125) << "could not become nobody";
    EXPECT_EQ(end.exitStatus, 0) << end.err;
    if (c.said.empty()) {
      EXPECT_EQ(end.err, "");
    } else {
      EXPECT_NE(end.err.find(c.said), std::string::npos) << end.err;
    }
    c.check(game);
  }
}

TEST(SharedTables, RecordingsKeptTheOldWayNoLongerBlockATable) {
  // Theme T.DAT kept its games in high/T.DAT/, where theme T's table goes.
  GameFolder game("old_way_blocks_a_table");
  WriteBytes(game.dir / "high" / "T.DAT" / "1.rec", "the best game of T.DAT");
  const ChildEnd end = game.Play();
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  EXPECT_TRUE(fs::is_regular_file(game.Table()));
  EXPECT_EQ(ReadText(game.dir / "high" / "recordings" / "T.DAT" / "1.rec"), "the best game of T.DAT");
}

TEST(SharedTables, AnUnwritableRecordingsFolderIsFoundBeforeThePlay) {
  if (geteuid() != 0) GTEST_SKIP() << "root makes the folder another user's";
  NobodysFolder tmp;
  const GameFolder game = tmp.Game();
  game.WriteOldTable();
  const fs::path kept = game.dir / "high" / "recordings" / "T";
  fs::create_directories(kept);
  fs::permissions(game.dir / "high", fs::perms::all);
  fs::permissions(game.Table(), static_cast<fs::perms>(0666));
  fs::permissions(kept, static_cast<fs::perms>(0555));
  const ChildEnd end = game.Play([] {
    if (!testing::BecomeNobody()) _exit(125);
  });
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  EXPECT_NE(end.err.find("cannot be kept in " + kept.string()), std::string::npos) << end.err;
  EXPECT_EQ(ReadText(game.Table()), game.old);
}

TEST(SharedTables, ALinkedRecordingsFolderIsNeverUsed) {
  const struct {
    const char* name;
    const char* link;  // in high/, to the folder "elsewhere"
    int status;
  } cases[] = {
      {"the recordings folder", "recordings/T", 1},
      {"the old way's folder", "T", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(std::string("linked_recordings_") + (c.status ? "new" : "old"));
    game.WriteOldTable();
    WriteBytes(game.dir / "elsewhere" / "1.rec", "not the game's");
    fs::create_directories((game.Table().parent_path() / c.link).parent_path());
    fs::create_symlink(fs::absolute(game.dir / "elsewhere"), game.Table().parent_path() / c.link);
    const ChildEnd end = game.Play();
    EXPECT_EQ(end.exitStatus, c.status) << end.err;
    if (c.status) {
      EXPECT_NE(end.err.find("is a symbolic link"), std::string::npos) << end.err;
    }
    EXPECT_EQ(ReadText(game.dir / "elsewhere" / "1.rec"), "not the game's");
    EXPECT_EQ(std::distance(fs::directory_iterator(game.dir / "elsewhere"), fs::directory_iterator()), 1);
  }
}

TEST(SharedTables, TwoGamesEndingTogetherKeepBothScores) {
  // Both take a place in the same table at the same moment, again and again:
  // the second to save reads the table again under the lock and adds to it.
  GameFolder game("two_at_once");
  for (const char* name : {"A", "B"})
    WriteBytes(game.dir / (std::string(name) + ".txt"),
               std::string("clock 36000.5\nstep 1\nthen type ") + name + "\nthen key enter\nthen key space\n");
  auto play = [&](const char* name) {
    return testing::RunToEnd({game.exe, "--headless", "--script", (game.dir / (std::string(name) + ".txt")).string(),
                              "--data", game.dir.string(), "T"},
                             {.env = {{"XDG_DATA_HOME", game.userData.string()}}, .dir = game.dir.string()});
  };
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    game.WriteOldTable();
    ChildEnd b;
    std::thread other([&] { b = play("B"); });
    const ChildEnd a = play("A");
    other.join();
    ASSERT_EQ(a.exitStatus, 0) << a.err;
    ASSERT_EQ(b.exitStatus, 0) << b.err;
    const TableLoad load = LoadScoreFile(game.Table());
    ASSERT_EQ(load.kind, TableLoad::Kind::Table);
    const auto& names = load.table.highNames;
    EXPECT_EQ(std::count(names.begin(), names.end(), "A"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "B"), 1);
    EXPECT_EQ(load.table.highScores[9], -30) << "-50 and -40 made room for the two";
    const fs::path kept = game.dir / "high" / "recordings" / "T";
    EXPECT_TRUE(fs::exists(kept / "6.rec") && fs::exists(kept / "7.rec")) << "both games kept at their rows";
    fs::remove_all(kept);
  }
}

TEST(TableFaults, AGameEndedBeforeItsTableIsSavedKeepsItsScore) {
  const struct {
    const char* name;
    const char* keys;  // after the game
    int status;
    const char* saved;  // the new row's name, or null for no new row
  } cases[] = {
      {"script_out_at_the_times_up_wait", "", 3, ""},
      {"script_out_during_the_name", "then type AL\n", 3, "AL"},
      {"script_out_at_the_table", "then type AL\nthen key enter\n", 3, "AL"},
      {"escape_during_play", nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(c.name);
    WriteBytes(game.dir / "script.txt",
               c.keys ? std::string("clock 36000.5\nstep 1\n") + c.keys : "clock 36000.5\nstep 1\nat 3 key esc\n");
    game.WriteOldTable();
    const ChildEnd end = game.Play();
    EXPECT_EQ(end.exitStatus, c.status) << end.err;
    const TableLoad load = LoadScoreFile(game.Table());
    ASSERT_EQ(load.kind, TableLoad::Kind::Table);
    if (!c.saved) {
      EXPECT_EQ(ReadText(game.Table()), game.old) << "no table for a game not played to its end";
      continue;
    }
    EXPECT_EQ(load.table.highScores[5], 0);
    EXPECT_EQ(load.table.highNames[5], c.saved);
    EXPECT_EQ(load.table.highScores[9], -40);
    EXPECT_TRUE(fs::exists(game.dir / "high" / "recordings" / "T" / "6.rec")) << "kept as for any place";
  }
}

}  // namespace
}  // namespace poprange
