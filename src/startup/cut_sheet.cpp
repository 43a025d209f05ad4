#include "graphics/drawing.hpp"
#include "startup/startup.hpp"

namespace poprange {

void ReadTextColour(Context& ctx) {
  ctx.state.textColour = ctx.offScreen.Bytes()[4 + 75 * 320 + 166];
  ctx.platform.SetTextColour(ctx.state.textColour);
}

namespace {

void Cut(Context& ctx, BankRef bank, int slotOffset, int x1, int y1, int x2, int y2) {
  CaptureImage(ctx.platform, bank, static_cast<int16_t>(slotOffset), "OffScreen", ctx.offScreen,
               static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
}

}  // namespace

void CutSheet(Context& ctx) {
  for (int i = 0; i <= 8; ++i) Cut(ctx, ctx.tileBank, 514 * i, 33 * i, 0, 33 * i + 31, 31);
  for (int i = 0; i <= 8; ++i) Cut(ctx, ctx.targetBank, 514 * i, 33 * i, 33, 33 * i + 31, 64);
  for (int i = 0; i <= 3; ++i) Cut(ctx, ctx.sparkBank, 15 * i, 297 + 6 * i, 0, 301 + 6 * i, 4);
  for (int i = 0; i <= 3; ++i) Cut(ctx, ctx.sparkBank, 15 * i + 60, 297 + 6 * i, 6, 301 + 6 * i, 10);
  for (int i = 0; i <= 2; ++i) Cut(ctx, ctx.shellBank, 65 * i, 99 + 6 * i, 66, 103 + 6 * i, 90);
  for (int i = 0; i <= 2; ++i) Cut(ctx, ctx.shellBank, 65 * i + 195, 99 + 6 * i, 92, 103 + 6 * i, 116);
  Cut(ctx, ctx.ammoPanel, 0, 0, 66, 97, 113);
  Cut(ctx, ctx.scorePanel, 0, 117, 66, 164, 113);
  for (int i = 0; i <= 9; ++i) Cut(ctx, ctx.digitBank, 34 * i, 166 + 9 * i, 66, 173 + 9 * i, 73);
}

}  // namespace poprange
