/*
 * Checks which folder PerUserFolder picks from the environment, and how MoveUpFromDoubledFolder
 * empties a poprange folder nested in the real one. The first part asks in forked children, so
 * that HOME and XDG_DATA_HOME stay unchanged in the test program itself.
 */
#include "files/user_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "files/path_text.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

#ifndef _WIN32
TEST(Files, ThePerUserFolderTakesOnlyAnAbsoluteXdgDataHome) {
  const struct {
    const char* xdg;  // nullptr: not set
    const char* folder;
  } cases[] = {
      {"/srv/mine", "/srv/mine/poprange"},
      {"mine", "/home/player/.local/share/poprange"},
      {"./mine", "/home/player/.local/share/poprange"},
      {"", "/home/player/.local/share/poprange"},
      {nullptr, "/home/player/.local/share/poprange"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(not set)");
    const testing::ChildEnd end = testing::RunForked([&] {
      setenv("HOME", "/home/player", 1);
      if (c.xdg) {
        // An empty value is set here, not removed, so the empty and the unset variable are two
        // separate cases with the same answer.
        setenv("XDG_DATA_HOME", c.xdg, 1);
      } else {
        unsetenv("XDG_DATA_HOME");
      }
      return PathText(PerUserFolder());
    });
    EXPECT_EQ(end.out, c.folder);
  }
}

#endif

TEST(Files, WhatTheDoubledFolderHeldMovesUpButNeverOverWhatIsThere) {
  const auto folder = testing::ScratchDir("doubled_folder");
  const auto doubled = folder / "poprange";
  testing::WriteBytes(doubled / "high" / "T.dat", "kept");
  testing::WriteBytes(doubled / "screenshots" / "old.png", "old");
  testing::WriteBytes(folder / "screenshots" / "new.png", "new");
  // In this first call `high` has a clear way up and moves. `screenshots` is on both sides, so it
  // stays whole and is not merged file by file.
  MoveUpFromDoubledFolder(folder);
  EXPECT_EQ(testing::ReadText(folder / "high" / "T.dat"), "kept");
  EXPECT_EQ(testing::ReadText(doubled / "screenshots" / "old.png"), "old") << "the new place had its own";
  EXPECT_FALSE(std::filesystem::exists(folder / "screenshots" / "old.png"));
  std::filesystem::remove_all(folder / "screenshots");
  // With the upper screenshots gone, a second call finishes the move, so what was held back once
  // is not lost.
  MoveUpFromDoubledFolder(folder);
  EXPECT_EQ(testing::ReadText(folder / "screenshots" / "old.png"), "old");
  EXPECT_FALSE(std::filesystem::exists(doubled)) << "an empty doubled folder goes";
}

}  // namespace
}  // namespace poprange
