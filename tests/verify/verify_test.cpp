// The verdict from the bytes alone, as the board asks for it: a game
// recorded in memory plays consistently on its sheet, and is refused with
// the frame and the reason when it is not that game or not that sheet.
#include <gtest/gtest.h>

#include <memory>

#include "game/loop.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/record.hpp"
#include "replay/recording_file.hpp"
#include "replay/sha256.hpp"
#include "startup/startup.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"
#include "verify/verify.hpp"

namespace poprange {
namespace {

// Writes the test sheet to a scratch folder and reads the whole BMP file back, so the tests hand
// the verifier file bytes rather than a path.
std::vector<uint8_t> SheetBytes() {
  const std::filesystem::path dir = testing::ScratchDir("verify_room");
  testing::WriteTestSheet(dir, "GOLD");
  const std::string text = testing::ReadText(dir / "gfx" / "GOLD.bmp");
  return {text.begin(), text.end()};
}

// A short game (one second a frame) with two shots, recorded as the program
// records one.
std::string RecordedGame(const std::vector<uint8_t>& sheet) {
  ScriptParse parse = ParseScript(
      "seed 7\nstep 1\nat 3 mouse 300 90\nat 3 buttons left\nat 4 buttons none\n"
      "at 20 mouse 100 40\nat 20 buttons left\nat 21 buttons none\nthen key space\n");
  // A typing slip in the script above would otherwise show up only as a puzzling verdict later.
  EXPECT_FALSE(parse.error);
  // Declared before the context, which is built on it, and so destroyed after it; the log comes
  // last and goes first for the same reason.
  HeadlessPlatform platform(parse.script);
  auto ctx = std::make_unique<Context>(platform);
  const ThemeSheet theme{
      .theme = "GOLD", .dataDir = {}, .path = "GOLD.bmp", .found = true, .bytes = sheet, .unread = {}};
  GameLog log(*ctx);
  std::string error;
  EXPECT_TRUE(log.Open({}, error)) << error;
  // The order matters: the log is open before the theme is, the header goes in just before play,
  // and the recording is taken only after Close. Neither theme step may yield a FrameEnd; only the
  // play does.
  EXPECT_FALSE(RunToEnd(ctx->machine, OpenTheme(*ctx, StartSettings{parse.script.seed, theme, {}, {}})));
  EXPECT_FALSE(RunToEnd(ctx->machine, LoadTheme(*ctx)));
  RecordingHeader header;
  header.theme = "GOLD";
  // The digest covers every byte of the sheet file, which ties the recording to this exact sheet.
  header.sheet = Sha256Of(std::string_view(reinterpret_cast<const char*>(sheet.data()), sheet.size()));
  // The seed must be the one given to OpenTheme above, or the replay would start from a different
  // game.
  log.BeforePlay(header, parse.script.seed);
  EXPECT_EQ(RunToEnd(ctx->machine, PlayGame(*ctx)), FrameEnd::TimeUp);
  EXPECT_TRUE(log.Close(error)) << error;
  return CompressRecording(*log.Recording());
}

SheetToReplay OnSheet(const std::vector<uint8_t>& bytes) {
  return {.theme = {}, .bytes = bytes, .name = "GOLD.bmp", .absent = {}};
}

// Changes the first match only. A missing match fails the test, since the unchanged text would
// otherwise be verified as if it had been altered.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(VerifyBytes, AGameRecordedPlaysConsistentlyAndOneChangedIsRefusedWhereItDiffers) {
  const std::vector<uint8_t> sheet = SheetBytes();
  const std::string recording = RecordedGame(sheet);
  const Verdict good = VerifyRecordingBytes(recording, "game.rec", OnSheet(sheet));
  EXPECT_TRUE(good.consistent) << good.reason;
  EXPECT_EQ(good.header.theme, "GOLD");
  EXPECT_EQ(good.seed, 7u);
  ASSERT_TRUE(good.frames);
  EXPECT_GT(*good.frames, 80u);

  std::string problem;
  // The recording is compressed, so it is turned back into script text before a line can be
  // edited. The altered case is then passed as plain text, which the verifier must accept as well.
  const std::string text = FormatScript(*ParseRecording(recording, "game.rec", problem));
  struct Case {
    const char* why;
    std::string recording;
    std::vector<uint8_t> sheet;
    // Empty where the refusal belongs to no frame, as with a wrong sheet or an unreadable
    // recording.
    std::optional<uint64_t> frame;
    // A fragment looked for inside the full reason, so the wording around it may vary.
    const char* reason;
  };
  std::vector<uint8_t> other = sheet;
  // Flipping one bit keeps the size and still changes the digest.
  other.back() ^= 1;
  // In the first case the edited line is stamped 3, yet the difference is reported at frame 30.
  // The last case is one byte over the limit.
  const Case cases[] = {
      {"a shot taken elsewhere", Replaced(text, "at 3 mouse 300 90", "at 3 mouse 310 90"), sheet, 30,
       "the game is not the one recorded"},
      {"another sheet", recording, other, std::nullopt, "was played on another sheet"},
      {"no sheet", recording, {}, std::nullopt, "the theme GOLD has no sheet to replay it on"},
      {"cut mid-stream", recording.substr(0, recording.size() - 9), sheet, std::nullopt, "game.rec"},
      {"too large", std::string(kMaxRecordingBytes + 1, '#'), sheet, std::nullopt, "is larger than 128 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Verdict v = VerifyRecordingBytes(c.recording, "game.rec", OnSheet(c.sheet));
    EXPECT_FALSE(v.consistent);
    EXPECT_EQ(v.frame, c.frame);
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << v.reason;
    EXPECT_FALSE(v.frames);
  }
}

// The limit is asked between frames, and one that says stop ends the
// replay there, refused with its reason; one that never does changes nothing.
TEST(VerifyBytes, ALimitAskedBetweenFramesStopsTheReplayWhereItSaysSo) {
  const std::vector<uint8_t> sheet = SheetBytes();
  std::string problem;
  const std::optional<Script> script = ParseRecording(RecordedGame(sheet), "game.rec", problem);
  ASSERT_TRUE(script) << problem;
  SheetToReplay gold = OnSheet(sheet);
  // Here the script is already parsed and the theme is named by the caller, where the byte tests
  // leave it empty.
  gold.theme = "GOLD";
  struct Asks {
    int count = 0;
    int stopAt = 0;  // 0: never
    // Static, with its state passed through a plain pointer, to fit the callback in ReplayLimit.
    // An empty answer lets the replay go on.
    static std::string Stop(void* self) {
      auto& asks = *static_cast<Asks*>(self);
      // The count is raised before the comparison, so it is at least 1 and a stopAt of 0 never
      // matches.
      return ++asks.count == asks.stopAt ? "out of time" : "";
    }
  };
  Asks never;
  const Verdict free = VerifyScript(*script, gold, ReplayLimit{10, &Asks::Stop, &never});
  EXPECT_TRUE(free.consistent) << free.reason;
  ASSERT_TRUE(free.frames);
  // The division rounds down: 95 frames would require at least 9 asks.
  EXPECT_GE(never.count, static_cast<int>(*free.frames / 10)) << "asked every ten frames";

  Asks third{.count = 0, .stopAt = 3};
  const Verdict stopped = VerifyScript(*script, gold, ReplayLimit{10, &Asks::Stop, &third});
  EXPECT_FALSE(stopped.consistent);
  EXPECT_EQ(stopped.reason, "out of time");
  ASSERT_TRUE(stopped.frame);
  // Asks come ten frames apart, so a first one before frame 10 puts the third before frame 30.
  EXPECT_LT(*stopped.frame, 30u);
  EXPECT_FALSE(stopped.score) << "a game stopped halfway has no score";
}

}  // namespace
}  // namespace poprange
