/*
 * Tries a FileLock against a second holder and against file modes. The first test takes two locks
 * on one table in this process and times how long the second waits. The second test runs each lock
 * attempt in a forked child that has given up root, because root passes every mode bit, and the
 * child's answer comes back to the parent as text.
 */
#include "files/file_lock.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FileLock, ALockHeldElsewhereIsWaitedForABoundedTimeOnly) {
  const fs::path dir = testing::ScratchDir("file_lock/held");
  std::ofstream(dir / "T.dat") << "table";
  {
    // The inner block bounds this lock's life: it has to be destroyed before `after` asks below,
    // or that one would wait out its 300 ms and fail too.
    const FileLock first(dir / "T.dat");
    ASSERT_TRUE(first.Locked()) << first.Why();
    EXPECT_TRUE(fs::exists(dir / "T.dat.lock"));
    const auto before = std::chrono::steady_clock::now();
    const FileLock second(dir / "T.dat", 300ms);
    EXPECT_FALSE(second.Locked()) << "two in one program exclude each other too";
    // Only a lower bound is checked, so a slow machine cannot fail the test, while a lock that
    // gave up at once would.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    // rfind from position 0 can match only at the very start, so this compares a prefix and leaves
    // the time at the end of the message open.
    EXPECT_EQ(second.Why().rfind("its lock T.dat.lock has been held by another game for more than ", 0), 0u)
        << second.Why();
  }
  const FileLock after(dir / "T.dat", 300ms);
  EXPECT_TRUE(after.Locked()) << "let go with the first";
}

#ifndef _WIN32
TEST(FileLock, OnlyAPlayerWhoMayWriteTheTableTakesItsLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
  // Under /tmp, where nobody can reach.
  std::string pattern = (fs::temp_directory_path() / "poprange-lock-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in pattern, so dir can be taken only afterwards.
  // It makes the folder with mode 0700, which the 0755 below opens to other users.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::permissions(dir, static_cast<fs::perms>(0755));
  const struct {
    const char* what;
    fs::perms table, folder;
    bool locks;
    const char* why;
  } cases[] = {
      {"a table only its owner writes", static_cast<fs::perms>(0644), static_cast<fs::perms>(0755), false,
       "its lock T.dat.lock cannot be opened for writing (permission denied)"},
      {"a table all players write", static_cast<fs::perms>(0666), static_cast<fs::perms>(0755), true, ""},
      {"a shared table in its owner's folder", static_cast<fs::perms>(0666), static_cast<fs::perms>(0555), true, ""},
      {"a table only its owner writes, in its owner's folder", static_cast<fs::perms>(0644),
       static_cast<fs::perms>(0555), false, "its lock T.dat cannot be opened for writing (permission denied)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path high = dir / "high";
    // Each case starts from an empty folder, or a T.dat.lock made for an earlier case would change
    // what this one meets.
    fs::remove_all(high);
    fs::create_directories(high);
    std::ofstream(high / "T.dat") << "table";
    fs::permissions(high / "T.dat", c.table);
    // The owner's game made the lock first, where it could.
    if (c.folder == static_cast<fs::perms>(0755)) {
      // This lock is a temporary, let go at the end of the statement, so the child never meets one
      // that is held. The 0555 cases skip this and start with no T.dat.lock.
      ASSERT_TRUE(FileLock(high / "T.dat").Locked());
    }
    fs::permissions(high, c.folder);
    const testing::ChildEnd end = testing::RunForked(
        [&] {
          const FileLock lock(high / "T.dat", 100ms);
          return std::string(lock.Locked() ? "locked" : "") + lock.Why();
        },
        [] {
          // A child that stays root leaves before it writes anything. Its empty output equals
          // neither "locked" nor a reason, so the case fails instead of passing with root's
          // rights.
          if (!testing::BecomeNobody()) _exit(125);
        });
    fs::permissions(high, fs::perms::owner_all);
    EXPECT_EQ(end.out, c.locks ? std::string("locked") : std::string(c.why));
  }
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace poprange
