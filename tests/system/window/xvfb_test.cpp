// Games in the window under Xvfb; each is skipped without Xvfb, xdotool,
// python3 or a window in this build, or when POPRANGE_SKIP_XVFB is set.
//
// A whole game played in the window, recorded, and replayed headless to the
// same trace, last picture and table (record_replay_xvfb.py). Takes the
// game's real 90 seconds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "startup/test_sheet.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

// Runs one of the window scripts through the shell, its output into
// dir/log.txt; its status 77 means it found no way to run, and skips.
void RunScript(const std::string& command, const std::filesystem::path& dir) {
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  const int status = WEXITSTATUS(raw);
  const std::string log = testing::ReadText(dir / "log.txt");
  if (status == 77) GTEST_SKIP() << log;
  EXPECT_EQ(status, 0) << log;
}

TEST(ReplayWindow, AGameRecordedInTheWindowReplaysHeadlessByteForByte) {
  if (std::getenv("POPRANGE_SKIP_XVFB")) GTEST_SKIP() << "POPRANGE_SKIP_XVFB is set";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const auto dir = testing::ScratchDir("replay_xvfb");
  testing::WriteTestSheet(dir / "window", "TEST");
  testing::WriteTestSheet(dir / "headless", "TEST");
  const std::filesystem::path script =
      std::filesystem::path(POPRANGE_SOURCE_DIR) / "tests" / "system" / "window" / "record_replay_xvfb.py";
  // The script bounds each of its own waits; this bounds the whole.
  const std::string command = "timeout -k 5 280 python3 '" + script.string() + "' '" + POPRANGE_EXE + "' '" +
                              dir.string() + "' TEST >'" + (dir / "log.txt").string() + "' 2>&1";
  RunScript(command, dir);
}

// A recorded game watched in the window at 8x, steered by the arrows and
// Space, ends on the game's last picture (watch_replay_xvfb.py).
TEST(ReplayWindow, AWatchedReplayEndsOnTheGamesLastPicture) {
  if (std::getenv("POPRANGE_SKIP_XVFB")) GTEST_SKIP() << "POPRANGE_SKIP_XVFB is set";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const auto dir = testing::ScratchDir("watch_xvfb");
  testing::WriteTestSheet(dir, "TEST");
  const std::filesystem::path tests = std::filesystem::path(POPRANGE_SOURCE_DIR) / "tests" / "system";
  const std::string command = "timeout -k 5 200 python3 '" + (tests / "window" / "watch_replay_xvfb.py").string() +
                              "' '" + POPRANGE_EXE + "' '" + dir.string() + "' TEST '" +
                              (testing::GoldenDir() / "place.txt").string() + "' >'" + (dir / "log.txt").string() +
                              "' 2>&1";
  RunScript(command, dir);
}

}  // namespace
}  // namespace poprange
