/*
 * Takes the text colour and every picture of the region table out of the sheet in the off-screen
 * buffer, so the sheet must be loaded before either function runs.
 */
#include "graphics/drawing.hpp"
#include "startup/sheet_regions.hpp"
#include "startup/startup.hpp"

namespace poprange {

void ReadTextColour(Context& ctx) {
  ctx.state.textColour = ctx.offScreen.Bytes()[kScreenPixelOffset + kSwatchY * kScreenWidth + kSwatchX];
  ctx.machine.text.SetTextColour(ctx.state.textColour);
}

namespace {

BankRef BankOf(Context& ctx, SheetArray array) {
  switch (array) {
    case SheetArray::tileBank:
      return ctx.tileBank;
    case SheetArray::targetBank:
      return ctx.targetBank;
    case SheetArray::sparkBank:
      return ctx.sparkBank;
    case SheetArray::shellBank:
      return ctx.shellBank;
    case SheetArray::ammoPanel:
      return ctx.ammoPanel;
    case SheetArray::scorePanel:
      return ctx.scorePanel;
    case SheetArray::digitBank:
      // Left to the return below, so that every path returns a bank.
      break;
  }
  return ctx.digitBank;
}

}  // namespace

void CutSheet(Context& ctx) {
  for (const SheetRegion& region : SheetRegions()) {
    const SheetRect& r = region.rect;
    // Corners are inclusive: x 10 and width 5 end at 14. A panel's -1 becomes slot 0.
    CaptureImage(BankOf(ctx, region.array), region.slot < 0 ? 0 : region.slot, ctx.offScreen, static_cast<int16_t>(r.x),
                 static_cast<int16_t>(r.y), static_cast<int16_t>(r.x + r.w - 1), static_cast<int16_t>(r.y + r.h - 1));
  }
}

}  // namespace poprange
