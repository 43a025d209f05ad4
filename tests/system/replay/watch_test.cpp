// --replay's run over a window that only counts: a recording ends on the
// game's own last picture, old recordings too, and nothing is written.
#include <gtest/gtest.h>

#include <fstream>

#include "app/watch.hpp"
#include "platform/watch/fake_window.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;

const fs::path kGolden = testing::GoldenDir();

// The defaults describe a run that never started: a status of -1 fails the tests' check for 0 when
// `Watch` returns early.
struct Watched {
  int status = -1;
  uint32_t pictureCrc = 0;
  uint64_t windowFrames = 0;
};

// Plans, checks and plays a recording in this process, with a `FakeWindow` in place of a real one.
// `theme` is passed for the golden script and left empty for recordings made by these tests.
Watched Watch(const fs::path& dataDir, const fs::path& recording, const std::string& theme = {}) {
  Options options;
  options.dataDir = dataDir.string();
  options.replay = recording.string();
  options.themeWords = theme;
  Watched w;
  const PlannedRun planned = PlanRun(options);
  // The plan is used only if it has no problem, and the check has to pass before a window or a
  // `Replay` is made.
  if (!planned.problem.empty() || CheckReplay(planned.plan) != 0) return w;
  // Declared before the replay that is given it, so it is also destroyed after it.
  testing::FakeWindow window;
  Replay replay(window, planned.plan);
  w.status = replay.Run();
  const Picture last = replay.Game().machine.display.Shown();
  // Three bytes a pixel: the CRC is taken over the RGB picture, the form in which it is compared
  // with the golden value and with `GameRun::PictureCrc`.
  std::string rgb(static_cast<std::size_t>(last.width * last.height) * 3, '\0');
  PictureRgb(last, reinterpret_cast<uint8_t*>(rgb.data()));
  w.pictureCrc = replaytest::Crc(rgb);
  w.windowFrames = window.presents;
  return w;
}

// Always eight digits, so 0x1a2b gives 00001a2b; without the zeros a small CRC would not match the
// picture line it is looked up in.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

TEST(Watch, AnOldRecordingEndsOnTheGoldenPictureAndWritesNoTable) {
  const fs::path dir = testing::ScratchDir("watch_old");
  testing::WriteTestSheet(dir, "GOLD");
  const Watched w = Watch(dir, kGolden / "place.txt", "GOLD");
  EXPECT_EQ(w.status, 0);
  const std::string expected = ReadText(kGolden / "place.expected");
  // The newlines on both sides make the match a whole line.
  EXPECT_NE(expected.find("\npicture " + Hex(w.pictureCrc) + "\n"), std::string::npos)
      << "the golden game's last picture, not " << Hex(w.pictureCrc);
  // One present for each frame, 0 to 2691.
  EXPECT_EQ(w.windowFrames, 2692u);
  EXPECT_FALSE(fs::exists(dir / "high")) << "a replay writes no table";
}

TEST(Watch, ARecordingShowsTheTableItRecordedAndChangesNothing) {
  const fs::path dir = testing::ScratchDir("watch_recorded");
  testing::WriteTestSheet(dir, "GOLD");
  const replaytest::GameRun game =
      replaytest::PlayScript(dir, "GOLD", ReadText(kGolden / "place.txt"), {}, {}, (dir / "place.rec").string());
  ASSERT_EQ(game.status, 0);
  ASSERT_TRUE(fs::exists(dir / "high" / "recordings" / "GOLD" / "1.rec")) << "the game took a place";
  // The table has moved on since: the game would earn no place now.
  {
    // The block closes the stream, so the table is on disk before it is read back below. Ten
    // scores of 30000 leave the recorded game no place, so a replay that used this file would end
    // on another picture.
    std::ofstream table(dir / "high" / "GOLD.dat", std::ios::binary);
    for (int i = 0; i < 10; ++i) table << "LATER\r\n 30000 \r\n";
  }
  // Both are read before any replay runs, so a write by either replay shows up as a difference.
  const std::string table = ReadText(dir / "high" / "GOLD.dat"),
                    kept = ReadText(dir / "high" / "recordings" / "GOLD" / "1.rec");
  for (const char* name : {"place.rec", "high/recordings/GOLD/1.rec"}) {
    SCOPED_TRACE(name);
    const Watched w = Watch(dir, dir / name);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(Hex(w.pictureCrc), Hex(game.PictureCrc())) << "the table as it was shown at the game's end";
    EXPECT_EQ(ReadText(dir / "high" / "GOLD.dat"), table);
    EXPECT_EQ(ReadText(dir / "high" / "recordings" / "GOLD" / "1.rec"), kept);
    // A replay that was kept as a new game would leave a second recording here.
    EXPECT_FALSE(fs::exists(dir / "high" / "recordings" / "GOLD" / "2.rec"));
  }
}

TEST(Watch, ARecordingOnAnotherSheetStopsBeforeAnyWindowOpens) {
  const fs::path dir = testing::ScratchDir("watch_other_sheet");
  testing::WriteTestSheet(dir, "GOLD");
  // Escape at frame 10 keeps the game short; the sheet is compared before any frame is played, so
  // its length does not matter.
  const replaytest::GameRun game =
      replaytest::PlayScript(dir, "GOLD", "seed 3\nat 10 key esc\n", {}, {}, (dir / "short.rec").string());
  ASSERT_EQ(game.status, 0);
  std::string sheet = ReadText(dir / "gfx" / "GOLD.bmp");
  // Done after the game was recorded, so the recording still carries the SHA-256 of the unchanged
  // sheet.
  sheet.back() = static_cast<char>(sheet.back() ^ 1);
  std::ofstream(dir / "gfx" / "GOLD.bmp", std::ios::binary) << sheet;
  // No display is needed to be told.
  const testing::ChildEnd end =
      testing::RunToEnd({POPRANGE_EXE, "--replay", (dir / "short.rec").string(), "--data", dir.string()},
                        {.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}});
  EXPECT_EQ(end.exitStatus, 1) << end.err;
  const std::string start = "poprange: " + (dir / "short.rec").string() + " was played on another sheet (SHA-256 ";
  // The message about the sheet has to come first. Had a window been tried before the sheet was
  // compared, the missing display would have been the complaint.
  EXPECT_EQ(end.err.rfind(start, 0), 0u) << end.err;
  EXPECT_NE(end.err.find("GOLD.bmp (SHA-256 "), std::string::npos) << end.err;
}

}  // namespace
}  // namespace poprange
