// A game whose frame reads more than its recording holds is said aloud at
// the end and keeps no recording, rather than losing readings without a word.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_platform.hpp"
#include "replay/record.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

TEST(GameLog, AFrameReadingTheClockTooOftenIsAnErrorAndKeepsNoRecording) {
  const std::filesystem::path dir = testing::ScratchDir("record_room");
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  GameLog log(*ctx);
  std::string error;
  ASSERT_TRUE(log.Open({.record = {}, .recordText = dir / "game.txt", .trace = {}}, error)) << error;
  log.BeforePlay(RecordingHeader{}, 5);
  Machine& machine = ctx->machine;
  machine.BeginPlay();
  machine.ReadClock();
  for (uint64_t frame = 0; frame < 2; ++frame) {
    machine.BeginFrame();
    for (std::size_t i = 0; i < (frame == 1 ? JournalWriter::kFrameClockRoom + 1 : 2); ++i) machine.ReadClock();
    machine.EndFrame();
  }
  EXPECT_FALSE(log.RecordingSoFar());
  EXPECT_FALSE(log.Close(error));
  EXPECT_NE(error.find("frame 1 read the clock more than 4 times"), std::string::npos) << error;
  EXPECT_EQ(log.Recording(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "game.txt"));
  EXPECT_FALSE(testing::TemporaryLeftBeside(dir / "game.txt"));
}

}  // namespace
}  // namespace poprange
