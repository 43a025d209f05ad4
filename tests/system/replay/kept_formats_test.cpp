// Recordings made before the journal held the loading screen's readings
// (journal 1: a made-up loading clock, the seed always stated) still verify
// to what they verified to when they were made, compressed and as their text,
// and a new recording of the same game says so in its header.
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

const fs::path kOld = testing::GoldenDir() / "v1";

TEST(KeptFormats, EveryJournalOneRecordingVerifiesAsItDidWhenMade) {
  const fs::path dir = testing::ScratchDir("kept_formats");
  testing::WriteTestSheet(dir, "GOLD");
  std::istringstream expected(testing::ReadText(kOld / "verdicts.expected"));
  int checked = 0;
  for (std::string line; std::getline(expected, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::string name = line.substr(0, line.find(' '));
    const std::string verdict = line.substr(name.size() + 1) + "\n";
    // The text form is the compressed one unpacked, byte for byte.
    const RecordingText text = ReadRecording(kOld / name);
    ASSERT_TRUE(text.error.empty()) << text.error;
    EXPECT_EQ(text.script.find("journal "), std::string::npos) << name << " is of the first layout";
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
  EXPECT_EQ(checked, 3);
}

}  // namespace
}  // namespace poprange
