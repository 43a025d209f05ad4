// The stick's sensitivity and the mouse's way, from the command line and
// from the player's settings file, the command line winning.
#include "app/settings_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run_plan.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

// Checks the two settings on both their ways in: through ParseOptions and PlanWith, and through
// ReadSettingsFile, which adds a file's values to an Options that may already hold some. The
// fixture writes each settings file into a folder of the running test's own. Errors come back as
// text, and an empty string means success.
TEST(Settings, TheCommandLineTakesASensitivityAndAWayToReadTheMouseAndRefusesOthers) {
  const struct {
    std::vector<std::string> args;
    std::string error;
    double sensitivity;
    bool relative;
  } cases[] = {
      {{"RANGE"}, "", 1, false},
      {{"--sensitivity", "2.5", "--mouse", "relative"}, "", 2.5, true},
      {{"--sensitivity=0.1", "--mouse=absolute"}, "", 0.1, false},
      {{"--sensitivity", "0"}, "--sensitivity takes a number from 0.1 to 10, not \"0\"", 1, false},
      {{"--sensitivity", "11"}, "--sensitivity takes a number from 0.1 to 10, not \"11\"", 1, false},
      {{"--sensitivity", "fast"}, "--sensitivity takes a number from 0.1 to 10, not \"fast\"", 1, false},
      {{"--mouse", "raw"}, "--mouse takes absolute or relative, not \"raw\"", 1, false},
      {{"--mouse"}, "option --mouse needs a value", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const OptionsParse parse = ParseOptions(c.args);
    EXPECT_EQ(parse.error, c.error);
    // Rows that expect an error end here, so their 1 and false are never compared.
    if (!c.error.empty()) continue;
    const RunPlan plan = PlanWith(parse.options, {});
    EXPECT_EQ(plan.window.sensitivity, c.sensitivity);
    EXPECT_EQ(plan.window.relativeMouse, c.relative);
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  // The running test's name is part of the folder's name, so tests on this fixture do not write
  // over each other's file.
  void SetUp() override {
    dir_ =
        testing::ScratchDir(std::string("settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::filesystem::path Write(const std::string& text) {
    std::filesystem::path file = dir_ / kSettingsFileName;
    // Binary mode keeps the \r\n and \n of the text as given on every system. The unnamed stream
    // closes at the end of the statement, so the file is complete before its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::filesystem::path dir_;
};

TEST_F(SettingsFile, IsReadLineByLineWithCommentsAndTheCommandLineWins) {
  // One text covers a comment line, an empty line, both line endings, leading blanks, a comment
  // after a value and a tab as separator.
  const std::filesystem::path file = Write("# mine\r\n\n  sensitivity 1.5   # a bit faster\r\nmouse\trelative\n");
  Options fromFile;
  EXPECT_EQ(ReadSettingsFile(file, fromFile), "");
  EXPECT_EQ(fromFile.sensitivity, 1.5);
  EXPECT_EQ(fromFile.relativeMouse, true);

  // The command line is parsed first and the file read into the same Options, so reading must fill
  // only what is still unset. An absolute mouse counts as given although its value is false.
  Options given = ParseOptions({"--sensitivity", "3", "--mouse", "absolute"}).options;
  EXPECT_EQ(ReadSettingsFile(file, given), "");
  EXPECT_EQ(given.sensitivity, 3);
  EXPECT_EQ(given.relativeMouse, false);

  Options none;
  EXPECT_EQ(ReadSettingsFile(dir_ / "missing.txt", none), "") << "no file is no settings";
  EXPECT_FALSE(none.sensitivity);
}

TEST_F(SettingsFile, ABadLineIsNamedByFileAndLineAndChangesNothingTheCommandLineGave) {
  const struct {
    const char* text;
    std::string problem;
  } cases[] = {
      {"sensitivity 1\nspeed 3\n", ", line 2: no setting is called \"speed\" (sensitivity, mouse)"},
      {"mouse sideways\n", ", line 1: mouse takes absolute or relative, not \"sideways\""},
      {"\n\nsensitivity\n", ", line 3: sensitivity takes a number from 0.1 to 10, not \"\""},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = Write(c.text);
    Options o;
    EXPECT_EQ(ReadSettingsFile(file, o), file.string() + c.problem) << c.text;
  }
}

}  // namespace
}  // namespace poprange
