/*
 * Builds one started game, overwrites its tables with a crowded frame and keeps a copy of them, so
 * that a benchmark can return to the same frame at will. World finds the theme's sheet, runs the
 * start-up and StartGame, and only then lets MakeBusiest fill the state and save it. Restore and
 * FrameBytes both work from those saved copies, so they mean nothing before that step.
 */
#include "busy_world.hpp"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/run.hpp"
#include "game/loop.hpp"
#include "machine/host.hpp"

namespace poprange::bench {

namespace {

constexpr const char* kTheme = "RANGE";

// A record's first word is its width times 8 and its second the height: 256 and 32 give 256 / 8 *
// 32 = 1024 pixels, one byte each.
int PixelsOf(const uint16_t* record) { return static_cast<int16_t>(record[0]) / 8 * static_cast<int16_t>(record[1]); }

std::filesystem::path FindData() {
  std::string_view dirs = POPRANGE_BENCH_DATA_DIRS;
  while (!dirs.empty()) {
    const std::size_t cut = dirs.find('|');
    std::filesystem::path dir(dirs.substr(0, cut));
    std::error_code ec;
    // On failure file_size returns the largest value, which also passes > 0, so ec has to be
    // tested as well.
    if (std::filesystem::file_size(dir / "gfx" / (std::string(kTheme) + ".bmp"), ec) > 0 && !ec) return dir;
    // Without the npos case, cut + 1 would wrap to 0 and the last directory would be tried
    // forever.
    dirs = cut == std::string_view::npos ? std::string_view{} : dirs.substr(cut + 1);
  }
  return {};
}

void MakeBusiest(BusyWorld& w) {
  Context& ctx = w.ctx;
  GameState& s = ctx.state;
  Random& r = ctx.random;
  // The clock stands still, so the seconds left keep their five digits.
  w.platform.SetStep(0);

  s.targetCount = static_cast<int16_t>(s.maxTargets - 1);
  for (int i = 0; i < s.targetCount; ++i) {
    TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    t.x = r.Below(295);
    t.y = r.Below(175);
    t.liftSpeed = 8;
    // A mix of every life stage, a few of them ending in this frame.
    switch (i % 4) {
      case 0:
        // Over i = 0, 4, 8, 12, 16 this gives frames 0, 4, 3, 2, 1, so all five occur.
        t.state = TargetState::Up, t.frame = static_cast<int16_t>(i % 5), t.frameStep = 1;
        break;
      case 1:
        t.state = TargetState::Up, t.frame = static_cast<int16_t>(i % 5), t.frameStep = -1;
        break;
      case 2:
        t.state = TargetState::Hit, t.frame = static_cast<int16_t>(5 + i % 4);
        break;
      default:
        t.state = TargetState::Lifting, t.frame = 8;
        break;
    }
  }
  s.sparkCount = static_cast<int16_t>(s.maxSparks - 1);
  for (int i = 0; i < s.sparkCount; ++i) {
    SparkRecord& p = ctx.sparks[static_cast<std::size_t>(i)];
    p.x = r.Below(316);
    p.y = r.Below(196);
    p.image = static_cast<int16_t>(1 + i % 6);
    p.dx = static_cast<int16_t>(r.Below(15) - 7);
    p.dy = static_cast<int16_t>(r.Below(13) - 8);  // -8..4: those at 4 die this frame
    p.life = SparkLife::Alive;
  }

  s.score = 32767;
  s.multiplier = 12345;
  s.startTime = std::floor(ctx.machine.ReadClock()) + 12345 - 90;  // 12345 seconds left
  s.ammo = 6;
  for (std::size_t i = 0; i < kAmmoSlots; ++i) ctx.ammoSlots[i] = static_cast<int16_t>(i < 6 ? 0 : i - 5);

  // Crosshair in the middle, both buttons down; the panels rest in their corners.
  w.platform.SetMouse(MouseReading{320, 100, true, true});
  s.mouseX = 160;
  s.mouseY = 100;
  // Each panel's position equals its target, so neither has any way left to slide.
  s.ammoPanelX = s.ammoPanelTargetX = 0;
  s.ammoPanelY = s.ammoPanelTargetY = 151;
  s.scorePanelX = s.scorePanelTargetX = 271;
  s.scorePanelY = s.scorePanelTargetY = 151;

  // Saved last: a change to the tables made below this point would be lost at the first Restore.
  w.savedState = s;
  w.savedTargets = ctx.targets;
  w.savedSparks = ctx.sparks;
  w.savedAmmo = ctx.ammoSlots;
}

}  // namespace

// Copies back these four members only; the random generator and the machine, display included,
// carry on from where they were.
void BusyWorld::Restore() {
  ctx.state = savedState;
  ctx.targets = savedTargets;
  ctx.sparks = savedSparks;
  ctx.ammoSlots = savedAmmo;
}

// Counts from the saved tables, so the result doesn't depend on what a benchmark has since done to
// the live ones.
std::size_t BusyWorld::FrameBytes() const {
  const GameState& s = savedState;
  std::size_t bytes = ScreenImage::ByteSize() + kScreenPixels;
  for (int i = 0; i < s.targetCount; ++i)
    bytes += static_cast<std::size_t>(PixelsOf(ctx.targetBank.Slot(savedTargets[static_cast<std::size_t>(i)].frame)));
  for (int i = 0; i < s.sparkCount; ++i)
    bytes += static_cast<std::size_t>(PixelsOf(ctx.sparkBank.Slot(savedSparks[static_cast<std::size_t>(i)].image)));
  bytes += static_cast<std::size_t>(PixelsOf(ctx.tileBank.Slot(6)));
  bytes += static_cast<std::size_t>(PixelsOf(ctx.ammoPanel.words.data()) + PixelsOf(ctx.scorePanel.words.data()));
  for (std::size_t i = 0; i < kAmmoSlots; ++i)
    bytes += static_cast<std::size_t>(PixelsOf(ctx.shellBank.Slot(savedAmmo[i])));
  // The bank's first record gives the size used for all 15 digits.
  bytes += 15u * static_cast<std::size_t>(PixelsOf(ctx.digitBank.words.data()));  // three five-digit numbers
  return bytes;
}

BusyWorld* World(std::string& problem) {
  static std::unique_ptr<BusyWorld> world;
  static std::string why;
  // A failure is kept in why, so later calls report it again without another attempt.
  if (!world && why.empty()) {
    const std::filesystem::path data = FindData();
    if (data.empty()) {
      why = std::string("no gfx/") + kTheme + ".bmp under " + POPRANGE_BENCH_DATA_DIRS + " (build the themes first)";
    } else {
      auto w = std::make_unique<BusyWorld>();
      const ThemeSheet sheet = FindThemeSheet(data, kTheme);
      // The fixed seed of 1 keeps the random positions the same from run to run.
      const StartSettings settings{1, sheet, {}, {}};
      if (const std::optional<StartEnd> end = RunToEnd(w->ctx.machine, StartProgram(w->ctx, settings))) {
        why = "start-up with " + (data / "gfx" / kTheme).string() + ".bmp ended with status " +
              std::to_string(end->status);
      } else {
        StartGame(w->ctx);
        MakeBusiest(*w);
        // Only the pointer moves; the world stays where it was built, so ctx's platform stays
        // valid.
        world = std::move(w);
      }
    }
  }
  problem = why;
  return world.get();
}

// Searches growing squares around (16, 16): ring 1 covers rows and columns 15 to 17, ring 15
// covers 1 to 31. Pixels seen again in a larger ring were already found to be 0.
Point HitPoint(const BusyWorld& world) {
  const uint8_t* picture = world.ctx.targetBank.Bytes() + 4;
  // Nearest the middle first; the hit test skips row and column 0.
  for (int ring = 0; ring < 16; ++ring)
    for (int row = 16 - ring; row <= 16 + ring && row < 32; ++row)
      for (int col = 16 - ring; col <= 16 + ring && col < 32; ++col)
        if (row > 0 && col > 0 && picture[32 * row + col] != 0)
          return {static_cast<int16_t>(col), static_cast<int16_t>(row)};
  // Reached only when every pixel searched is 0.
  return {16, 16};
}

}  // namespace poprange::bench
