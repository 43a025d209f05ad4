// Recordings kept from each layout of the journal verify to what they
// verified to when they were made, compressed and as their text: layout 1
// (a made-up loading clock, the seed always stated) and layout 2 (the
// loading screen's readings, among them a game played in the window).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "replay/recording_file.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

class KeptFormats : public ::testing::TestWithParam<int> {};

TEST_P(KeptFormats, EachRecordingVerifiesAsItDidWhenMade) {
  const int layout = GetParam();
  const fs::path kOld = testing::GoldenDir() / ("v" + std::to_string(layout));
  const fs::path dir = testing::ScratchDir("kept_formats_" + std::to_string(layout));
  for (const char* theme : {"GOLD", "TEST"}) testing::WriteTestSheet(dir, theme);
  std::istringstream expected(testing::ReadText(kOld / "verdicts.expected"));
  int checked = 0;
  for (std::string line; std::getline(expected, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::string name = line.substr(0, line.find(' '));
    const std::string verdict = line.substr(name.size() + 1) + "\n";
    // The text form is the compressed one unpacked, byte for byte.
    const RecordingText text = ReadRecording(kOld / name);
    ASSERT_TRUE(text.error.empty()) << text.error;
    EXPECT_EQ(text.script.find("\njournal 2\n") != std::string::npos, layout == 2) << name;
    const fs::path plain = dir / (name + ".txt");
    std::ofstream(plain, std::ios::binary) << text.script;
    for (const fs::path& file : {kOld / name, plain}) {
      SCOPED_TRACE(file.string());
      const testing::ChildEnd end =
          testing::RunToEnd({POPRANGE_EXE, "--verify", file.string(), "--data", dir.string()});
      EXPECT_EQ(end.exitStatus, 0) << end.err;
      EXPECT_EQ(end.out, file.string() + ": " + verdict);
    }
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeptFormats, ::testing::Values(1, 2));

}  // namespace
}  // namespace poprange
