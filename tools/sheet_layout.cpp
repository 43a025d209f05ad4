/*
 * Finds where a picture lies by searching the game's region table, so no coordinates are kept
 * here. The Place functions turn an index within a group into a bank and slot for Cut, and
 * FindGroup leads from a group's name to its Place function.
 */
#include "sheet_layout.hpp"

namespace poprange::themes {

namespace {

Rect Cut(SheetArray array, int slot) {
  for (const SheetRegion& r : SheetRegions())
    if (r.array == array && r.slot == slot) return r.rect;
  return {};
}

}  // namespace

// tileBank holds ground, decorations and crosshairs side by side in the top row.
Rect PlaceGround(int i) { return Cut(SheetArray::tileBank, i); }
// i must stay below 3: an index of 3 would give slot 6, the first crosshair.
Rect PlaceDecoration(int i) { return Cut(SheetArray::tileBank, 3 + i); }
Rect PlaceCrosshair(int i) { return Cut(SheetArray::tileBank, 6 + i); }
Rect PlaceTarget(int i) { return Cut(SheetArray::targetBank, i); }
Rect PlaceSpark(int i) { return Cut(SheetArray::sparkBank, i); }
Rect PlaceShell(int i) { return Cut(SheetArray::shellBank, i); }
Rect PlaceAmmoPanel(int) { return Cut(SheetArray::ammoPanel, -1); }
Rect PlaceScorePanel(int) { return Cut(SheetArray::scorePanel, -1); }
Rect PlaceDigit(int i) { return Cut(SheetArray::digitBank, i); }

const RegionGroup* FindGroup(std::string_view name) {
  for (const RegionGroup& g : kRegionGroups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

}  // namespace poprange::themes
