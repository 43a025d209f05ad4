// Nothing is allocated during play: every global operator new of this binary
// counts its calls, and a busy game is played frame by frame after start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/bench.hpp"
#include "app/run.hpp"
#include "game/loop.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/game_check.hpp"
#include "replay/record.hpp"
#include "replay/recording_bounds.hpp"
#include "replay/recording_file.hpp"
#include "startup/startup.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"

namespace {

// Switched on only for the stretch being measured, so that start-up and the test framework do not
// count. Both variables are atomic because operator new can be called from any thread, and their
// constant initial values make them usable by allocations that run before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Shared by the throwing and the nothrow forms, so failure is returned as null and left to the
// caller. An alignment of 0 means the default one.
void* Allocate(std::size_t size, std::size_t alignment = 0) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which AllocateOrThrow would take for a lack of memory.
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 64 become 163 / 64 * 64 = 128.
    p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  } else {
    p = std::malloc(size);
  }
  return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  void* p = Allocate(size, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

// Counts what is allocated between its making and its end.
class AllocationCount {
 public:
  // The count is global, so two of these must not overlap: a second one would set the first one's
  // count back to 0.
  AllocationCount() {
    allocations = 0;
    counting = true;
  }
  // Ends the counting even when a scope is left without a call to Stop.
  ~AllocationCount() { counting = false; }
  // Call this before checking or printing anything, since a failing expectation may allocate for
  // its message.
  long Stop() {
    counting = false;
    return allocations.load();
  }
};

}  // namespace

// Every form is replaced, because the library's own aligned forms do not go through the plain one
// and would be missed.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
// free takes back memory from both malloc and aligned_alloc, so all the delete forms can be the
// same. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace poprange {
namespace {

// Without this test, a count of 0 in the others could also mean that the replaced operators are
// never reached. The volatile read keeps the compiler from dropping the unused vector and its
// allocation.
TEST(NoAllocation, TheCounterSeesAnAllocation) {
  AllocationCount count;
  std::vector<int> v(1000);
  volatile int sink = v[10];
  (void)sink;
  EXPECT_GE(count.Stop(), 1);
}

// Both buttons held and the mouse sweeping the screen: a shot every third
// frame, reloads, hits, sparks landing, panels gliding between corners.
struct BusyGame {
  long allocated = 0, frames = 0, shots = 0;
  int mostTargets = 0, mostSparks = 0, lowestAmmo = 0;
  FrameEnd end = FrameEnd::Continue;
};

// Plays the started game to its end, counting what play allocates.
BusyGame PlayToTheEnd(Context& ctx) {
  BusyGame game;
  // Left at 0, the minimum would be 0 in any game and say nothing about an emptied magazine.
  game.lowestAmmo = ctx.state.ammo;
  StartGame(ctx);
  // Made after StartGame, so only the frames themselves are measured.
  AllocationCount count;
  while (game.end == FrameEnd::Continue) {
    const int16_t ammoBefore = ctx.state.ammo;
    game.end = RunFrame(ctx);
    ++game.frames;
    // A shot shows as ammo that fell during the frame. A reload raises it and is not counted, and
    // a frame adds one shot at most.
    if (ctx.state.ammo < ammoBefore) ++game.shots;
    game.mostTargets = std::max<int>(game.mostTargets, ctx.state.targetCount);
    game.mostSparks = std::max<int>(game.mostSparks, ctx.state.sparkCount);
    game.lowestAmmo = std::min<int>(game.lowestAmmo, ctx.state.ammo);
  }
  game.allocated = count.Stop();
  return game;
}

Script BusyScript() {
  Script script = BenchScript();
  script.step = 1.0 / 50.0;  // 4,500 frames in the 90 seconds
  return script;
}

TEST(NoAllocation, ABusyGamePlaysThousandsOfFramesWithoutAllocating) {
  const auto dir = testing::ScratchDir("no_alloc");
  testing::WriteTestSheet(dir, "BUSY");
  HeadlessPlatform platform(BusyScript());
  auto ctx = std::make_unique<Context>(platform);
  // The fixed seed 7 gives the same game on each run. Start-up happens before the counting and may
  // allocate.
  ASSERT_FALSE(
      RunToEnd(ctx->machine, StartProgram(*ctx, StartSettings{7, FindThemeSheet(dir, "BUSY"), {}, {}})).has_value());
  const BusyGame game = PlayToTheEnd(*ctx);

  EXPECT_EQ(game.allocated, 0) << "allocations during " << game.frames << " frames of play";
  EXPECT_EQ(game.end, FrameEnd::TimeUp);
  EXPECT_GE(game.frames, 4000);
  // It was a busy game, not an idle one.
  EXPECT_GE(game.shots, game.frames / 4);
  EXPECT_EQ(game.lowestAmmo, 0) << "the magazine ran dry and was reloaded";
  EXPECT_GE(game.mostTargets, 5);
  EXPECT_GE(game.mostSparks, 20);
}

// The host's loop around the frames, its waits and turns, allocates nothing
// either, nor does starting the game's task: its frame is in the block
// made for tasks.
TEST(NoAllocation, TheHostsLoopAroundTheFramesAllocatesNothing) {
  const auto dir = testing::ScratchDir("no_alloc_host");
  testing::WriteTestSheet(dir, "BUSY");
  HeadlessPlatform platform(BusyScript());
  auto ctx = std::make_unique<Context>(platform);
  ASSERT_FALSE(
      RunToEnd(ctx->machine, StartProgram(*ctx, StartSettings{7, FindThemeSheet(dir, "BUSY"), {}, {}})).has_value());
  ctx->machine.SetPace(50);
  // Counting begins before PlayGame is called, so making its task is measured along with the
  // frames.
  AllocationCount count;
  const FrameEnd end = RunToEnd(ctx->machine, PlayGame(*ctx));
  const long allocated = count.Stop();
  EXPECT_EQ(end, FrameEnd::TimeUp);
  EXPECT_EQ(allocated, 0) << "allocations during " << platform.FramesShown() << " frames";
  EXPECT_GE(platform.FramesShown(), 4000u);
}

// Every game is recorded in memory, with its checks, for keeping it.
TEST(NoAllocation, RecordingTheGameInMemoryAllocatesNothingDuringPlay) {
  const auto dir = testing::ScratchDir("no_alloc_recorded");
  testing::WriteTestSheet(dir, "BUSY");
  HeadlessPlatform platform(BusyScript());
  auto ctx = std::make_unique<Context>(platform);
  GameLog log(*ctx);
  std::string error;
  ASSERT_TRUE(log.Open({}, error)) << error;
  ASSERT_FALSE(
      RunToEnd(ctx->machine, StartProgram(*ctx, StartSettings{7, FindThemeSheet(dir, "BUSY"), {}, {}})).has_value());
  // The log is opened before start-up, told here that play is about to begin, and closed only
  // after PlayToTheEnd has stopped counting, so what opening and closing allocate stays out of the
  // result.
  log.BeforePlay(RecordingHeader{}, std::nullopt);
  const BusyGame game = PlayToTheEnd(*ctx);
  ASSERT_TRUE(log.Close(error)) << error;

  EXPECT_EQ(game.allocated, 0) << "allocations during " << game.frames << " frames of play";
  EXPECT_EQ(game.end, FrameEnd::TimeUp);
  ASSERT_TRUE(log.Recording());
  const ScriptParse recorded = ParseScript(*log.Recording());
  ASSERT_FALSE(recorded.error) << recorded.error->message;
  // Each frame must have left exactly one clock entry, and on average there must be a check for
  // every 30 frames: at least 150 for 4,500.
  EXPECT_EQ(recorded.script.clocks.size(), static_cast<std::size_t>(game.frames));
  EXPECT_GE(recorded.script.checks.size(), static_cast<std::size_t>(game.frames / 30));
}

// A check replays a kept recording and holds each frame against it, as
// --verify and the board do: its readings come from lists made before play.
TEST(NoAllocation, CheckingAKeptRecordingAllocatesNothingDuringPlay) {
  const auto dir = testing::ScratchDir("no_alloc_check");
  testing::WriteTestSheet(dir, "GOLD");
  std::string problem;
  const std::filesystem::path kept = testing::GoldenDir() / "v1" / "busy.rec";
  const std::optional<Script> script = ParseRecording(testing::ReadText(kept), kept.string(), problem);
  ASSERT_TRUE(script) << problem;
  HeadlessPlatform platform(*script);
  auto ctx = std::make_unique<Context>(platform);
  // Made before the counting starts and before the first frame is played. It is declared after
  // ctx, which it is given, and so is destroyed before it.
  const FollowedGame followed(*ctx, script->checks);
  const StartSettings settings{script->seed, FindThemeSheet(dir, "GOLD"), {}, {}};
  // The theme is opened and then loaded outside the counted stretch, with the recording's own seed
  // in the settings.
  ASSERT_FALSE(RunToEnd(ctx->machine, OpenTheme(*ctx, settings)).has_value());
  ASSERT_FALSE(RunToEnd(ctx->machine, LoadTheme(*ctx)).has_value());
  AllocationCount count;
  const FrameEnd end = RunToEnd(ctx->machine, PlayGame(*ctx, FramesToReplay(*script)));
  const long allocated = count.Stop();

  EXPECT_EQ(allocated, 0) << "allocations during " << platform.FramesShown() << " frames of the check";
  EXPECT_EQ(end, FrameEnd::TimeUp);
  EXPECT_FALSE(followed.Fault()) << followed.Fault()->why;
  // This number and the score below belong to busy.rec and hold only for that recording.
  EXPECT_EQ(platform.FramesShown(), 2692u);
  EXPECT_EQ(ctx->state.score, 15340) << "the kept game, as its verdict says";
}

}  // namespace
}  // namespace poprange
