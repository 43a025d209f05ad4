// --verify through the binary: a recorded game plays consistently, and every
// way a recording can fail to be that game is refused with the frame and
// the reason.
#include <gtest/gtest.h>

#include <fstream>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using testing::ReadText;

const fs::path kGolden = testing::GoldenDir();

ChildEnd RunGame(std::vector<std::string> args) {
  args.insert(args.begin(), POPRANGE_EXE);
  return testing::RunToEnd(args);
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The golden game that takes a place, played on the test sheet and recorded
// both ways, in a folder of each test's own (the tests may run at once).
class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        testing::ScratchDir(std::string("verify_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::WriteTestSheet(dir_, "GOLD");
    const ChildEnd end =
        RunGame({"--headless", "--script", (kGolden / "place.txt").string(), "--data", dir_.string(), "--record",
                 (dir_ / "place.rec").string(), "--record-text", (dir_ / "place.txt").string(), "GOLD"});
    ASSERT_EQ(end.exitStatus, 0) << end.err;
  }
  ChildEnd Check(const fs::path& file, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--verify", file.string(), "--data", dir_.string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
  }
  fs::path dir_;
};

TEST_F(Verify, ARecordedGamePlaysConsistentlyAndSaysWhatItWas) {
  // A headless game does not say when it was played; a game in the window does.
  Write(dir_ / "dated.txt", Replaced(ReadText(dir_ / "place.txt"), "\ntheme ", "\nplayed 2026-12-20T14:05:09\ntheme "));
  for (const char* name : {"place.rec", "place.txt", "high/GOLD/1.rec", "dated.txt"}) {
    SCOPED_TRACE(name);
    const ChildEnd end = Check(dir_ / name);
    EXPECT_EQ(end.exitStatus, 0) << end.out << end.err;
    EXPECT_EQ(end.out.find(": plays consistently; theme GOLD; sheet "), (dir_ / name).string().size()) << end.out;
    const std::string played = name == std::string("dated.txt") ? "2026-12-20T14:05:09" : "unknown";
    for (const std::string& part :
         {"; seed 2024; played " + played + ";", std::string("; frames 2692; score 210; place 1\n")})
      EXPECT_NE(end.out.find(part), std::string::npos) << part << " in " << end.out;
    EXPECT_EQ(end.out.find('\n'), end.out.size() - 1) << "one line";
  }
  const ChildEnd json = Check(dir_ / "place.rec", {"--json"});
  EXPECT_EQ(json.exitStatus, 0) << json.err;
  for (const char* part : {"{\"file\":", "\"consistent\":true,\"frame\":null,\"reason\":null,\"version\":\"",
                           "\"theme\":\"GOLD\"", "\"seed\":2024",
                           "\"frames\":2692,\"score\":210,\"earnedPlace\":true,"
                           "\"place\":1}\n"})
    EXPECT_NE(json.out.find(part), std::string::npos) << part << " in " << json.out;
}

TEST_F(Verify, ARecordingThatIsNotTheGameIsRefusedWithTheFrameAndTheReason) {
  const std::string recorded = ReadText(dir_ / "place.txt");
  ASSERT_FALSE(recorded.empty());
  std::string escaped = recorded.substr(0, recorded.find("at 500 "));
  escaped += "at 500 key esc\nend 500 escape\n";
  struct Case {
    const char* what;
    std::string text;
    std::string says;  // the answer from "refused"
  } cases[] = {
      {"a shot aimed elsewhere", Replaced(recorded, "at 34 mouse 426 71\n", "at 34 mouse 420 71\n"),
       "refused at frame 60: "},
      {"a shot taken out", Replaced(recorded, "at 55 buttons left\n", "at 55 buttons none\n"), "refused at frame 60: "},
      {"cut short", recorded.substr(0, recorded.find("\n", recorded.size() / 2) + 1), "refused at frame "},
      {"cut short in a line", recorded.substr(0, recorded.find("\n", recorded.size() / 2) + 4), "refused: "},
      {"cut short compressed", ReadText(dir_ / "place.rec").substr(0, 600), "refused: "},
      {"ended with Escape", escaped, "refused at frame 500: cut short: the game was ended with Escape"},
      {"an end before the time is up", Replaced(recorded, "end 2691 time", "end 2600 time"),
       "refused at frame 2600: cut short: the recording ends here, but the game's time is not up"},
      {"inputs after the end", recorded + "at 2700 mouse 5 5\n",
       "refused at frame 2700: inputs after the end: the game ended at frame 2691"},
      {"no recording", "seed 1\nat 1 jump\n", "refused: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir_ / "changed.txt", c.text);
    const ChildEnd end = Check(dir_ / "changed.txt");
    EXPECT_EQ(end.exitStatus, 1) << end.out << end.err;
    EXPECT_EQ(end.out.rfind((dir_ / "changed.txt").string() + ": " + c.says, 0), 0u) << end.out;
  }
  // A cut-short recording says so; one changed in play says how it differs.
  for (int i : {2, 3, 4}) {
    Write(dir_ / "changed.txt", cases[i].text);
    const std::string cut = Check(dir_ / "changed.txt").out;
    EXPECT_NE(cut.find(i == 2 ? "cut short: the recording stops here without an end line" : "cut short"),
              std::string::npos)
        << cut;
  }
  Write(dir_ / "changed.txt", cases[1].text);
  const std::string differs = Check(dir_ / "changed.txt").out;
  EXPECT_TRUE(differs.find("the score is") != std::string::npos ||
              differs.find("the game is not the one recorded") != std::string::npos)
      << differs;
}

TEST_F(Verify, ARecordingOnAnotherSheetIsRefusedBeforeItPlays) {
  const fs::path other = testing::ScratchDir("verify_other_sheet");
  testing::WriteTestSheet(other, "GOLD");
  std::string sheet = ReadText(other / "gfx" / "GOLD.bmp");
  sheet[sheet.size() - 1] = static_cast<char>(sheet.back() ^ 1);
  Write(other / "gfx" / "GOLD.bmp", sheet);
  const ChildEnd end = RunGame({"--verify", (dir_ / "place.rec").string(), "--data", other.string(), "--json"});
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  EXPECT_NE(end.out.find("\"consistent\":false,\"frame\":null,\"reason\":\"the recording was played on another "
                         "sheet (SHA-256 "),
            std::string::npos)
      << end.out;
  EXPECT_NE(end.out.find("GOLD.bmp (SHA-256 "), std::string::npos) << end.out;
  EXPECT_NE(end.out.find("\"frames\":null"), std::string::npos) << "nothing was played: " << end.out;
}

// --verify and --replay look for the sheet in one place, gfx/ in any
// capitals, and name that folder as it is spelt when the sheet is not there.
TEST_F(Verify, BothFindTheSheetWhereverTheFolderIsSpeltAndNameItAsSpelt) {
  const fs::path with = dir_ / "with", without = dir_ / "without";
  fs::create_directories(with / "GFX");
  fs::create_directories(without / "GFX");
  fs::copy_file(dir_ / "gfx" / "GOLD.bmp", with / "GFX" / "GOLD.bmp");
  const std::string recording = (dir_ / "place.rec").string();
  const testing::EnvChanges noDisplay{{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"SDL_VIDEODRIVER", std::nullopt},
                                      {"SDL_VIDEO_DRIVER", std::nullopt}};
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string says;  // in standard output and error together
  } cases[] = {
      {"--verify, sheet there", {"--verify", recording, "--data", with.string()}, 0, ": plays consistently"},
      {"--replay, sheet there", {"--replay", recording, "--data", with.string()}, 1, "cannot open a window"},
      {"--verify, no sheet",
       {"--verify", recording, "--data", without.string()},
       1,
       "has no sheet to replay it on in " + (without / "GFX").string() + ";"},
      {"--replay, no sheet",
       {"--replay", recording, "--data", without.string()},
       1,
       "has no sheet in " + (without / "GFX").string() + " to replay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), POPRANGE_EXE);
    const ChildEnd end = testing::RunToEnd(args, {.env = noDisplay});
    EXPECT_EQ(end.exitStatus, c.status) << end.out << end.err;
    EXPECT_NE((end.out + end.err).find(c.says), std::string::npos) << end.out << end.err;
  }
}

}  // namespace
}  // namespace poprange
