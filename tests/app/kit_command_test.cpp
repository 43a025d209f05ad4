// The theme kit's two command-line modes: their verdicts and exit statuses.
#include "app/kit_command.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/bmp_tools.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

using testing::CommandResult;
using testing::Quoted;
using testing::ReadAll;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TemplateFile;
using testing::WriteAll;

std::string Capture(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(ThemeKitCommand, VerdictsAndExitStatus) {
  const auto dir = ScratchDir("theme_kit_verdicts");
  std::vector<uint8_t> good = EncodeBmp(320, 200, testing::TestSheetPixels(), testing::TestSheetPalette());
  std::vector<uint8_t> deep = good;
  deep[28] = 24;  // bits per pixel
  std::vector<uint8_t> rle = good;
  rle[30] = 1;  // compression
  std::vector<uint8_t> cut(good.begin(), good.begin() + 5000);
  std::vector<uint8_t> holed = testing::TestSheetPixels();
  holed[5 * 320 + 38] = 0;  // in ground tile 1
  WriteAll(dir / "warned.bmp", EncodeBmp(320, 200, holed, testing::TestSheetPalette()));
  WriteAll(dir / "good.bmp", good);
  WriteAll(dir / "deep.bmp", deep);
  WriteAll(dir / "rle.bmp", rle);
  WriteAll(dir / "cut.bmp", cut);
  WriteAll(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
  WriteAll(dir / "empty.bmp", {});
  std::filesystem::create_directories(dir / "folder.bmp");
  const struct {
    const char* file;
    int status;
    const char* verdict;
    const char* findings = "";  // the lines before it
  } cases[] = {
      {"good.bmp", 0, "usable"},
      {"warned.bmp", 1, "usable", "tileBank slot 1: 1 transparent pixel (the ground shows colour 0 through them)\n"},
      {"deep.bmp", 2,
       "not usable: the file is a 24-bit picture: the game needs palette colours.\n"
       "To make a copy with 256 colours:\n"
       "convert IN.bmp -alpha off -colors 256 -compress none BMP3:OUT.bmp\n"
       "then see that colour 0 is the one meant to be transparent."},
      // Plain pixels read as run-length codes.
      {"rle.bmp", 2, "not usable: the file has a run in the space above its top row."},
      {"cut.bmp", 2, "not usable: the file is shorter than its header says."},
      {"text.bmp", 2, "not usable: the file is not a BMP or PNG picture."},
      {"empty.bmp", 2, "not usable: the file is empty, and the game takes it for a missing sheet."},
      {"none.bmp", 2, "not usable: the file does not exist."},
      {"folder.bmp", 2, "not usable: the file is not a plain file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.checkTheme = (dir / c.file).string();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    EXPECT_EQ(Capture(out), c.findings + options.checkTheme + ": " + c.verdict + "\n");
    std::fclose(out);
  }
  EXPECT_EQ(RunThemeKit(Options{}), std::nullopt) << "neither mode asked for";
  Options unwritable;
  unwritable.makeTemplate = (dir / "no" / "such" / "t.bmp").string();
  EXPECT_EQ(RunThemeKit(unwritable), 2);  // the message goes to standard error
  EXPECT_FALSE(std::filesystem::exists(unwritable.makeTemplate));
}

TEST(ThemeKitCommand, TheProgramWritesAndChecksATemplateWithoutStartingAGame) {
  const auto dir = ScratchDir("theme_kit_program");
  const std::filesystem::path t = dir / "t.bmp";
  // No --headless and no display: a game could not even open its window.
  const CommandResult run =
      RunCommand("cd " + Quoted(dir) + " && DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=no-such-driver " + POPRANGE_EXE +
                 " --make-template t.bmp --check-theme t.bmp");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  // Usable, with the plates the artist is to paint over.
  EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
  EXPECT_NE(run.output.find("tileBank slot 6: the template's label plate is still there"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("t.bmp: usable\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadAll(t), TemplateFile());
}

}  // namespace
}  // namespace poprange
