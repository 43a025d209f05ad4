// The binary's own answers before any game: --help with the themes it finds,
// and a desktop start where there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace std::chrono_literals;

TEST(CommandLine, HelpListsTheThemesOfTheDataFolder) {
  const auto dir = testing::ScratchDir("help_themes");
  const std::filesystem::path gfx = dir / "full" / "gfx";
  std::filesystem::create_directories(gfx);
  std::filesystem::create_directories(dir / "bare");
  for (const char* name : {"range.bmp", "Night.BMP", "WINTER.bmp"}) std::ofstream(gfx / name) << "BM";
  std::ofstream(gfx / "EMPTY.bmp");  // the game says an empty sheet does not exist
  std::ofstream(gfx / "notes.txt") << "not a sheet";
  std::filesystem::create_directories(gfx / "OLD.bmp");

  const struct {
    const char* folder;
    std::string line;
  } cases[] = {
      {"full", "Themes in " + gfx.string() + ": NIGHT RANGE WINTER\n"},
      {"bare", "No themes in " + (dir / "bare" / "gfx").string() + " (a theme is a sheet NAME.bmp there).\n"},
  };
  for (const auto& c : cases) {
    const testing::ChildEnd run =
        testing::RunToEnd({POPRANGE_EXE, "--data", (dir / c.folder).string(), "--help"}, {.timeout = 10s});
    EXPECT_EQ(run.exitStatus, 0) << c.folder;
    ASSERT_GE(run.out.size(), c.line.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - c.line.size()), c.line) << run.out;
    EXPECT_NE(run.out.find("--fullscreen"), std::string::npos);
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
  EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
}

}  // namespace
}  // namespace poprange
