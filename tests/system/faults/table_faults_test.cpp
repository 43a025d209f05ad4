// Faults around the score table that must cost the player nothing: whatever
// goes wrong, the old table is whole afterwards and the message names the
// file. The game runs as the real binary where the fault is the
// surroundings, and a forked copy of this process where the fault must land
// inside the save itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>

#include "scores/score_file.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using testing::ReadText;

void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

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
  GameFolder(const fs::path& folder, const std::string& binary) : dir(folder), exe(binary) {
    testing::WriteTestSheet(dir, "T");
    WriteBytes(dir / "script.txt", "clock 36000.5\nstep 1\nthen key enter\nthen key space\n");
    old = FormatScoreTable(Numbered(40));  // scores 40 down to -50
  }
  fs::path Table() const { return dir / "high" / "T.dat"; }
  void WriteOldTable() const { WriteBytes(Table(), old); }
  ChildEnd Play(const std::function<void()>& setup = {}) const {
    return testing::RunToEnd(
        {exe, "--headless", "--script", (dir / "script.txt").string(), "--data", dir.string(), "T"},
        {.dir = dir.string(), .setup = setup});
  }
  fs::path dir;
  std::string exe;
  std::string old;
};

// A folder under /tmp with a copy of the game in it, for a child that runs
// as nobody: the build tree may lie where nobody cannot reach it (/root).
struct NobodysFolder {
  NobodysFolder() {
    std::string pattern = (fs::temp_directory_path() / "poprange-faults-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    fs::copy_file(POPRANGE_EXE, dir / "poprange");
  }
  ~NobodysFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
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
    const GameFolder game = tmp ? GameFolder(tmp->dir / "data", (tmp->dir / "poprange").string()) : GameFolder(c.name);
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
    EXPECT_FALSE(fs::exists(ScoreTempPath(game.Table())));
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
    EXPECT_FALSE(fs::exists(ScoreTempPath(file)));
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
  EXPECT_FALSE(fs::exists(ScoreTempPath(game.Table())));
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
    leftTemporaries += fs::exists(ScoreTempPath(file));

    const TableLoad load = LoadScoreFile(file);
    ASSERT_EQ(load.kind, TableLoad::Kind::Table) << "round " << round << ": " << load.message;
    EXPECT_TRUE(Same(load.table, first) || Same(load.table, a) || Same(load.table, b)) << "round " << round;
  }
  // A temporary left by a kill is no obstacle to the next save.
  EXPECT_EQ(SaveScoreFile(file, first), "");
  EXPECT_TRUE(Same(LoadScoreFile(file).table, first));
  EXPECT_FALSE(fs::exists(ScoreTempPath(file)));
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
  EXPECT_FALSE(fs::exists(ScoreTempPath(game.Table())));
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
