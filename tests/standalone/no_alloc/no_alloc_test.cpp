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
#include "platform/headless/headless_platform.hpp"
#include "test_support.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = 0) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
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
  AllocationCount() {
    allocations = 0;
    counting = true;
  }
  ~AllocationCount() { counting = false; }
  long Stop() {
    counting = false;
    return allocations.load();
  }
};

}  // namespace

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

TEST(NoAllocation, TheCounterSeesAnAllocation) {
  AllocationCount count;
  std::vector<int> v(1000);
  volatile int sink = v[10];
  (void)sink;
  EXPECT_GE(count.Stop(), 1);
}

// Both buttons held and the mouse sweeping the screen: a shot every third
// frame, reloads, hits, sparks landing, panels gliding between corners.
TEST(NoAllocation, ABusyGamePlaysThousandsOfFramesWithoutAllocating) {
  const auto dir = testing::ScratchDir("no_alloc");
  testing::WriteTestSheet(dir, "BUSY");
  Script script = BenchScript();
  script.step = 1.0 / 50.0;  // 4,500 frames in the 90 seconds
  HeadlessPlatform platform(script);
  auto ctx = std::make_unique<Context>(platform);
  ASSERT_FALSE(StartProgram(*ctx, StartSettings{7, "busy", dir, {}}).has_value());
  StartGame(*ctx);

  long frames = 0, shots = 0;
  int mostTargets = 0, mostSparks = 0, lowestAmmo = ctx->state.ammo;
  FrameEnd end = FrameEnd::Continue;
  AllocationCount count;
  while (end == FrameEnd::Continue) {
    const int16_t ammoBefore = ctx->state.ammo;
    end = RunFrame(*ctx);
    ++frames;
    if (ctx->state.ammo < ammoBefore) ++shots;
    mostTargets = std::max<int>(mostTargets, ctx->state.targetCount);
    mostSparks = std::max<int>(mostSparks, ctx->state.sparkCount);
    lowestAmmo = std::min<int>(lowestAmmo, ctx->state.ammo);
  }
  const long allocated = count.Stop();

  EXPECT_EQ(allocated, 0) << "allocations during " << frames << " frames of play";
  EXPECT_EQ(end, FrameEnd::TimeUp);
  EXPECT_GE(frames, 4000);
  // It was a busy game, not an idle one.
  EXPECT_GE(shots, frames / 4);
  EXPECT_EQ(lowestAmmo, 0) << "the magazine ran dry and was reloaded";
  EXPECT_GE(mostTargets, 5);
  EXPECT_GE(mostSparks, 20);
}

}  // namespace
}  // namespace poprange
