/*
 * Checks that ReplaceFileContents either puts the new bytes in place and returns an empty string,
 * or returns a reason and leaves the old file as it was. Writes meant to fail run in forked
 * children, since a file size limit or a change of user would otherwise last for the rest of the
 * test program. The other tests plant symbolic links, to see that temporaries do not go through
 * them and that a linked table is written at its target.
 */
#include "files/replacement.hpp"
#include "files/disk.hpp"
#include "files/temporary.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>

#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
TEST(Files, LinksModesAndLimitsArePosixMatters) {
  GTEST_SKIP() << "these tests fork, limit file sizes, become another user and plant symbolic links";
}
#else
TEST(Files, AFailedWriteSaysWhy) {
  const fs::path dir = testing::ScratchDir("files/reasons");
  // Others may enter and read this folder but not create files in it, which is what the permission
  // case needs.
  fs::permissions(dir, static_cast<fs::perms>(0755));
  std::ofstream(dir / "kept") << "old";
  const bool root = geteuid() == 0;
  // The 250-letter name fits the 255 bytes that common Linux file systems allow, but a temporary's
  // ending such as .a1b2c3.tmp adds 11 and makes it 261.
  const struct {
    const char* what;
    fs::path file;
    std::function<void()> setup;  // in the child that writes
    const char* reason;           // null: not here
  } cases[] = {
      {"name too long", dir / std::string(250, 'n'), {}, "(the name is too long)"},
      {"no folder", dir / "none" / "file", {}, "(the folder is not there)"},
      {"a file for a folder", dir / "kept" / "file", {}, "(a part of the path is not a folder)"},
      {"file size limit", dir / "kept", [] { testing::LimitFileSize(1); }, "bigger than"},
      // Root writes anywhere: there the child becomes nobody, in root's folder.
      {"permission", dir / "kept",
       [root] {
         if (root && !testing::BecomeNobody()) _exit(125);
       },
       root ? "(permission denied)" : nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.reason) continue;  // no other user to become
    const testing::ChildEnd end = testing::RunForked([&] { return ReplaceFileContents(c.file, "new bytes"); }, c.setup);
    ASSERT_NE(end.exitStatus, 125) << "could not become nobody";
    // Success would return an empty string, in which no reason is found, so a write that went
    // through by mistake fails here.
    EXPECT_NE(end.out.find(c.reason), std::string::npos) << end.out;
    // Checked after every case, including those that aim at another path. Under the limit of 1
    // byte the 9 new bytes cannot be written whole, and the old ones have to survive that.
    EXPECT_EQ(testing::ReadText(dir / "kept"), "old");
    EXPECT_FALSE(testing::TemporaryLeftBeside(dir / "kept"));
  }
}

TEST(Files, TemporariesAreMadeNewAndNeverThroughALink) {
  const fs::path dir = testing::ScratchDir("files/exclusive");
  std::ofstream(dir / "victim") << "mine";
  // Every name a temporary of T could have, were it guessed: links planted
  // at the old fixed name and at a name of the new form.
  fs::create_symlink("victim", dir / "T.tmp");
  fs::create_symlink("victim", dir / "T.aaaaaa.tmp");
  fs::create_symlink("nothing", dir / ".poprange-write-test.aaaaaa.tmp");
  EXPECT_EQ(ReplaceFileContents(dir / "T", "table"), "");
  EXPECT_TRUE(FolderTakesFiles(dir));
  EXPECT_EQ(testing::ReadText(dir / "T"), "table");
  EXPECT_EQ(testing::ReadText(dir / "victim"), "mine");
  // This link dangles, so a probe file opened through it would have created "nothing".
  EXPECT_FALSE(fs::exists(dir / "nothing"));
  EXPECT_TRUE(IsTemporaryOf("T.a1b2c3.tmp", "T"));
  // The form is the file's name, a dot, six lower-case letters or digits, then .tmp. These miss it
  // in turn: no middle part, five characters, capitals, another file's name, and a longer ending.
  for (const char* name : {"T.tmp", "T.a1b2c.tmp", "T.A1B2C3.tmp", "U.a1b2c3.tmp", "T.a1b2c3.tmpx"})
    EXPECT_FALSE(IsTemporaryOf(name, "T")) << name;
}

TEST(Files, ALinkIsWrittenWhereItPointsAndStays) {
  const fs::path dir = testing::ScratchDir("files/link");
  fs::create_directories(dir / "shared");
  std::ofstream(dir / "shared" / "T.dat") << "old";
  fs::permissions(dir / "shared" / "T.dat", static_cast<fs::perms>(0666));
  // Two hops, both relative: each link is read from the folder that holds it. Replacing T.dat by
  // its own name would turn the link into a plain file and leave the shared table old.
  fs::create_symlink("hop", dir / "T.dat");
  fs::create_symlink("shared/T.dat", dir / "hop");
  EXPECT_EQ(LinkTarget(dir / "T.dat"), dir / "shared" / "T.dat");
  EXPECT_EQ(ReplaceFileContents(dir / "T.dat", "new"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "T.dat"));
  EXPECT_TRUE(fs::is_symlink(dir / "hop"));
  EXPECT_EQ(testing::ReadText(dir / "shared" / "T.dat"), "new");
  EXPECT_EQ(fs::status(dir / "shared" / "T.dat").permissions(), static_cast<fs::perms>(0666)) << "its mode kept";
}

#endif

}  // namespace
}  // namespace poprange
