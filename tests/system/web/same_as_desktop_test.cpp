// The web build, run under Node, plays the golden games to the desktop's
// very files: trace, recording, last picture (PNG) and table, byte for byte,
// on the test sheet as a BMP and as an interlaced palette PNG.
// It needs the web build (the WebBuild test makes it) and Node.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/png_tools.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

struct Played {
  testing::ChildEnd end;
  fs::path dir;
};

struct Case {
  const char* name;
  const char* script;  // a golden game, or empty: a run without a script
  const char* theme;
  bool png = false;  // the sheet as GOLD.png, read by the build's own libpng
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Messages name the run's own folder; the rest must be the same.
std::string WithoutFolder(std::string text, const fs::path& dir) {
  const std::string folder = dir.string();
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "DIR");
  return text;
}

void WritePngTestSheet(const fs::path& dataDir, const std::string& name) {
  const auto sheet = testing::IndexedPicture(320, 200, testing::TestSheetPixels(), testing::TestSheetPalette());
  const std::vector<uint8_t> png = testing::EncodePng(sheet, {.interlaced = true});
  ASSERT_FALSE(png.empty()) << "libpng wrote no test sheet";
  fs::create_directories(dataDir / "gfx");
  testing::WriteAll(dataDir / "gfx" / (name + ".png"), png);
}

// What each run leaves behind; every one must match.
const char* const kOutputs[] = {"trace.jsonl", "recording.txt", "last.png", "high/GOLD.dat"};

class SameAsDesktop : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    node_ = testing::FindOnPath("node");
    game_ = fs::path(POPRANGE_WEB_BUILD) / "poprange-node.js";
    if (node_.empty()) GTEST_SKIP() << "Node is not installed";
    if (!fs::exists(game_)) GTEST_SKIP() << "no web build at " << POPRANGE_WEB_BUILD << " (emscripten missing?)";
  }

  Played Play(const fs::path& dir, std::vector<std::string> argv) const {
    const Case& c = GetParam();
    if (c.png) {
      WritePngTestSheet(dir, "GOLD");
    } else {
      testing::WriteTestSheet(dir, "GOLD");
    }
    const fs::path golden = testing::GoldenDir();
    for (const std::string& a : {std::string("--headless"), std::string("--data"), dir.string()}) argv.push_back(a);
    if (*c.script != '\0') {
      for (const std::string& a : {std::string("--script"), (golden / c.script).string()}) argv.push_back(a);
    }
    for (const char* a : {"--trace", "trace.jsonl", "--record", "recording.txt", "--screenshot", "last.png"})
      argv.push_back(*a == '-' ? std::string(a) : (dir / a).string());
    argv.push_back(c.theme);
    return {testing::RunToEnd(argv), dir};
  }

  std::string node_;
  fs::path game_;
};

TEST_P(SameAsDesktop, TheWebBuildWritesTheDesktopsFilesByteForByte) {
  const fs::path dir = testing::ScratchDir(std::string("web_same_") + GetParam().name);
  // Both play in one folder, one after the other: the missing sheet's help
  // names it.
  Played desktop = Play(dir / "game", {POPRANGE_EXE});
  fs::rename(dir / "game", dir / "desktop");
  desktop.dir = dir / "desktop";
  const Played web = Play(dir / "game", {node_, "--no-experimental-fetch", game_.string()});
  ASSERT_FALSE(web.end.hung);
  EXPECT_EQ(web.end.exitStatus, desktop.end.exitStatus) << web.end.err;
  EXPECT_EQ(WithoutFolder(web.end.err, web.dir), WithoutFolder(desktop.end.err, web.dir));
  for (const char* output : kOutputs) {
    const std::string want = testing::ReadText(desktop.dir / output);
    EXPECT_EQ(fs::exists(web.dir / output), fs::exists(desktop.dir / output)) << output;
    // Compared as sizes and a flag, not as text: a failing PNG would flood the log.
    EXPECT_EQ(testing::ReadText(web.dir / output).size(), want.size()) << output;
    EXPECT_TRUE(testing::ReadText(web.dir / output) == want) << output << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(WebUnderNode, SameAsDesktop,
                         ::testing::Values(Case{"missed", "missed.txt", "GOLD"}, Case{"busy", "busy.txt", "GOLD"},
                                           Case{"place", "place.txt", "GOLD"},
                                           Case{"png_sheet", "busy.txt", "GOLD", true},
                                           // No sheet: the message on the 640 x 480 text screen.
                                           Case{"missing", "", "NOSUCH"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace poprange
