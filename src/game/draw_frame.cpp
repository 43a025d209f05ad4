/*
 * Paints one frame from the game's state in offScreen, back to front, and then hands it to the
 * display. The backdrop comes first, then targets, sparks, crosshair, panels, shells and digits,
 * so what is drawn later covers what lies under it. Painting also sets secondsLeft in the state.
 * PresentFrame shows whatever offScreen holds, so it has to follow DrawFrame.
 */
#include "game/draw_frame.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "graphics/digits.hpp"
#include "graphics/drawing.hpp"

namespace poprange {

namespace {

// Decimal text without leading blanks, into a caller's buffer (no allocation).
std::string_view NumberText(int value, char (&buffer)[8]) {
  // Eight characters are enough for the 16-bit values passed here, the longest being "-32768".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace

void DrawFrame(Context& ctx) {
  GameState& s = ctx.state;
  // Wipes the last frame's pictures, while shot marks remain because LeaveMark draws them into the
  // backdrop itself.
  CopyScreen(ctx.backdrop, ctx.offScreen);
  for (int i = 0; i < s.targetCount; ++i) {
    const TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    DrawImage(ctx.targetBank, t.frame, ctx.offScreen, t.x, t.y, 0);
  }
  for (int i = 0; i < s.sparkCount; ++i) {
    const SparkRecord& k = ctx.sparks[static_cast<std::size_t>(i)];
    DrawImage(ctx.sparkBank, k.image, ctx.offScreen, k.x, k.y, 0);
  }
  // The crosshair is tile 6, its recoil pictures 7 and 8.
  DrawImage(ctx.tileBank, 6 + s.recoilFrame, ctx.offScreen, static_cast<int16_t>(s.mouseX - 16),
            static_cast<int16_t>(s.mouseY - 16), 0);
  DrawImage(ctx.ammoPanel, 0, ctx.offScreen, s.ammoPanelX, s.ammoPanelY, 0);
  DrawImage(ctx.scorePanel, 0, ctx.offScreen, s.scorePanelX, s.scorePanelY, 0);
  // Shells are 5 pixels wide and 6 apart. The eleventh and last slot starts at 27 + 60 = 87, still
  // inside the 98-pixel panel.
  for (int i = 0; i < s.ammoCapacity; ++i)
    DrawImage(ctx.shellBank, ctx.ammoSlots[static_cast<std::size_t>(i)], ctx.offScreen,
              static_cast<int16_t>(s.ammoPanelX + 27 + 6 * i), static_cast<int16_t>(s.ammoPanelY + 15), 0);

  // Shared by the three numbers below, so each text must be drawn before the next one is made.
  char buffer[8];
  DrawDigits(ctx.digitBank, ctx.offScreen, NumberText(s.multiplier, buffer), static_cast<int16_t>(s.scorePanelX + 24),
             static_cast<int16_t>(s.scorePanelY + 35));
  DrawDigits(ctx.digitBank, ctx.offScreen, NumberText(s.score, buffer), static_cast<int16_t>(s.scorePanelX - 8),
             static_cast<int16_t>(s.scorePanelY + 14));
  const double clock = ctx.machine.ReadClock();
  // A real game counts 90 down to about 0; a script's clock may lie anywhere,
  // and what lies beyond 16 bits shows as the nearest end.
  const double left = std::floor(kGameSeconds - (std::floor(clock) - s.startTime));
  // With a start of 1000 and a clock of 1012.7, 78 is left. The clamp must come before the cast,
  // as converting a double outside the 16-bit range is undefined.
  s.secondsLeft = static_cast<int16_t>(std::clamp(left, -32768.0, 32767.0));
  DrawDigits(ctx.digitBank, ctx.offScreen, NumberText(s.secondsLeft, buffer), static_cast<int16_t>(s.ammoPanelX - 2),
             static_cast<int16_t>(s.ammoPanelY + 8));
}

void PresentFrame(Context& ctx) {
  ShownCrc& crc = ctx.shownCrc;
  if (crc.wanted) {
    crc.value = CopyScreenWithCrc(ctx.offScreen, ctx.machine.display.frame);
    ctx.machine.PresentFrame();
    // Read after the frame is presented, so the count includes it. While no sum is wanted, value
    // and afterFrames keep their old contents, and only the count tells a reader which frame they
    // belong to.
    crc.afterFrames = ctx.machine.FramesShown();
    return;
  }
  CopyScreen(ctx.offScreen, ctx.machine.display.frame);
  ctx.machine.PresentFrame();
}

}  // namespace poprange
