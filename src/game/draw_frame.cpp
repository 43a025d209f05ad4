#include "game/draw_frame.hpp"

#include <charconv>
#include <cmath>

#include "graphics/digits.hpp"
#include "graphics/drawing.hpp"

namespace poprange {

namespace {

// Decimal text without leading blanks, into a caller's buffer (no allocation).
std::string_view NumberText(int value, char (&buffer)[8]) {
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace

void DrawFrame(Context& ctx) {
  Platform& p = ctx.platform;
  GameState& s = ctx.state;
  CopyScreen(p, ctx.backdrop, "OffScreen", ctx.offScreen);
  for (int i = 0; i < s.targetCount; ++i) {
    const TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    DrawImage(p, ctx.targetBank, static_cast<int16_t>(514 * t.frame), "OffScreen", ctx.offScreen, t.x, t.y, 0);
  }
  for (int i = 0; i < s.sparkCount; ++i) {
    const SparkRecord& k = ctx.sparks[static_cast<std::size_t>(i)];
    DrawImage(p, ctx.sparkBank, static_cast<int16_t>(15 * k.image), "OffScreen", ctx.offScreen, k.x, k.y, 0);
  }
  DrawImage(p, ctx.tileBank, static_cast<int16_t>(514 * (6 + s.recoilFrame)), "OffScreen", ctx.offScreen,
            static_cast<int16_t>(s.mouseX - 16), static_cast<int16_t>(s.mouseY - 16), 0);
  DrawImage(p, ctx.ammoPanel, 0, "OffScreen", ctx.offScreen, s.ammoPanelX, s.ammoPanelY, 0);
  DrawImage(p, ctx.scorePanel, 0, "OffScreen", ctx.offScreen, s.scorePanelX, s.scorePanelY, 0);
  for (int i = 0; i < s.ammoCapacity; ++i)
    DrawImage(p, ctx.shellBank, static_cast<int16_t>(65 * ctx.ammoSlots[static_cast<std::size_t>(i)]), "OffScreen",
              ctx.offScreen, static_cast<int16_t>(s.ammoPanelX + 27 + 6 * i), static_cast<int16_t>(s.ammoPanelY + 15),
              0);

  char buffer[8];
  DrawDigits(p, ctx.digitBank, ctx.offScreen, NumberText(s.multiplier, buffer),
             static_cast<int16_t>(s.scorePanelX + 24), static_cast<int16_t>(s.scorePanelY + 35));
  DrawDigits(p, ctx.digitBank, ctx.offScreen, NumberText(s.score, buffer), static_cast<int16_t>(s.scorePanelX - 8),
             static_cast<int16_t>(s.scorePanelY + 14));
  const double clock = ReadClock(ctx);
  const auto secondsLeft = static_cast<int16_t>(std::floor(90.0 - (std::floor(clock) - s.startTime)));
  ctx.frameInputs.clockDraw = clock;
  ctx.frameInputs.secondsLeft = secondsLeft;
  DrawDigits(p, ctx.digitBank, ctx.offScreen, NumberText(secondsLeft, buffer), static_cast<int16_t>(s.ammoPanelX - 2),
             static_cast<int16_t>(s.ammoPanelY + 8));

  CopyScreen(p, ctx.offScreen, "OnScreen", ctx.offScreen);
}

}  // namespace poprange
