// The benchmarks themselves; main.cpp registers them once the world is built.
#include "benchmarks.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "facts/crc32.hpp"
#include "game/draw_frame.hpp"
#include "game/loop.hpp"
#include "game/player.hpp"
#include "game/targets.hpp"
#include "graphics/drawing.hpp"
#include "platform/palette_table.hpp"
#include "replay/record.hpp"
#include "script/script_header.hpp"

namespace poprange::bench {

namespace {

BusyWorld* world = nullptr;

void DrawImageAt(benchmark::State& st, int16_t x, int16_t y) {
  Context& ctx = world->ctx;
  for (auto _ : st) {
    DrawImage(ctx.targetBank, 0, ctx.offScreen, x, y, 0);
    benchmark::ClobberMemory();
  }
}

// A 32 x 32 target wholly inside the screen.
void DrawImageUnclipped(benchmark::State& st) { DrawImageAt(st, 100, 60); }
// The same picture over the top-right corner: 20 columns and 22 rows left.
void DrawImageClipped(benchmark::State& st) { DrawImageAt(st, 300, -10); }

void CopyScreenOff(benchmark::State& st) {
  Context& ctx = world->ctx;
  for (auto _ : st) {
    CopyScreen(ctx.backdrop, ctx.offScreen);
    benchmark::ClobberMemory();
  }
}

// Nothing in drawing changes the state, so no restore is needed. The frame
// is drawn and put on the display, as the game does every frame.
void DrawFrameBusiest(benchmark::State& st) {
  world->Restore();
  for (auto _ : st) {
    DrawFrame(world->ctx);
    PresentFrame(world->ctx);
  }
}

// The rules change their tables: each iteration puts the busiest ones back
// (about 2.5 KB of copying, timed with the rule).
void UpdateSparksBusiest(benchmark::State& st) {
  for (auto _ : st) {
    world->Restore();
    UpdateSparks(world->ctx);
  }
  world->Restore();
}

void UpdateTargetsBusiest(benchmark::State& st) {
  for (auto _ : st) {
    world->Restore();
    UpdateTargets(world->ctx);
  }
  world->Restore();
}

// 29 targets on one spot under the crosshair and an empty spark table: every
// target is hit and throws its sparks until the table is full.
void TestHitsOverlapping(benchmark::State& st) {
  Context& ctx = world->ctx;
  const Point hit = HitPoint(*world);
  for (auto _ : st) {
    world->Restore();
    ctx.state.sparkCount = 0;
    ctx.state.mouseX = 100;
    ctx.state.mouseY = 80;
    for (int i = 0; i < ctx.state.targetCount; ++i) {
      ctx.targets[static_cast<std::size_t>(i)].x = static_cast<int16_t>(100 - hit.x);
      ctx.targets[static_cast<std::size_t>(i)].y = static_cast<int16_t>(80 - hit.y);
    }
    TestHits(ctx);
  }
  world->Restore();
}

// The desktop layer's palette conversion of one shown frame.
void ConvertIndexedFrame(benchmark::State& st) {
  Context& ctx = world->ctx;
  world->Restore();
  DrawFrame(ctx);
  std::vector<uint32_t> lut(256), texture(kScreenPixels);
  BuildPaletteTable(ctx.machine.display.palette, PixelWords::Argb, lut.data());
  for (auto _ : st) {
    ConvertIndexed(ctx.machine.display.frame.data(), kScreenPixels, lut.data(), texture.data());
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
  }
}

// The same frame as a player's game runs it: with the recording every game
// keeps in memory on the input path, whose check formats the frame's trace
// line and hashes its two pictures. A fresh recording now and then, outside
// the timing, so it never outgrows the room set aside for it.
void RealFrameBusiest(benchmark::State& st) {
  std::unique_ptr<GameLog> log;
  uint64_t frames = 0;
  auto fresh = [&] {
    log.reset();
    log = std::make_unique<GameLog>(world->ctx);
    std::string error;
    log->Open({}, error);
    log->BeforePlay(RecordingHeader{}, std::nullopt);
  };
  fresh();
  for (auto _ : st) {
    if (++frames % 20000 == 0) {
      st.PauseTiming();
      fresh();
      st.ResumeTiming();
    }
    world->Restore();
    benchmark::DoNotOptimize(RunFrame(world->ctx));
  }
  log.reset();
  world->Restore();
}

// A whole frame through the headless platform from the busiest state: aim,
// panels, a shot (the magazine is loaded and the recoil idle), 29 hit tests,
// the rules, the drawing, the put, the time test and the key poll.
void HeadlessFrameBusiest(benchmark::State& st) {
  for (auto _ : st) {
    world->Restore();
    benchmark::DoNotOptimize(RunFrame(world->ctx));
  }
  world->Restore();
}

std::vector<uint8_t> floorFrom, floorTo;

// A screen's pixels, as a trace hashes them every frame.
template <uint32_t (*crc)(uint32_t, const void*, std::size_t)>
void Crc32Screen(benchmark::State& st) {
  const std::vector<uint8_t> screen(64'000, 0x5A);
  for (auto _ : st) benchmark::DoNotOptimize(crc(0, screen.data(), screen.size()));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(screen.size()));
}

void MemcpyFloor(benchmark::State& st) {
  const std::size_t n = floorFrom.size();
  for (auto _ : st) {
    std::memcpy(floorTo.data(), floorFrom.data(), n);
    benchmark::DoNotOptimize(floorTo.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(n));
}

}  // namespace

void RegisterAll(BusyWorld& w) {
  world = &w;
  floorFrom.assign(w.FrameBytes(), 0x5A);
  floorTo.assign(w.FrameBytes(), 0);
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
  } all[] = {
      {kFloorName, MemcpyFloor},
      {"DrawImage/unclipped", DrawImageUnclipped},
      {"DrawImage/clipped", DrawImageClipped},
      {"CopyScreen", CopyScreenOff},
      {kDrawFrameName, DrawFrameBusiest},
      {"UpdateSparks/99", UpdateSparksBusiest},
      {"UpdateTargets/29", UpdateTargetsBusiest},
      {"TestHits/29overlapping", TestHitsOverlapping},
      {"ConvertIndexed/64000", ConvertIndexedFrame},
      {kHeadlessFrameName, HeadlessFrameBusiest},
      {kRealFrameName, RealFrameBusiest},
      {"Crc32/64000", Crc32Screen<Crc32>},
      {"Crc32/64000/library", Crc32Screen<Crc32ByLibrary>},
  };
  // With repetitions, the fastest one is kept too: on a shared machine it is
  // the one least disturbed by others.
  for (const auto& b : all)
    benchmark::RegisterBenchmark(b.name, b.run)->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });
}

}  // namespace poprange::bench
