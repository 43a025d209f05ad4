#include "sheet_layout.hpp"

namespace poprange::themes {

// tileBank holds ground, decorations and crosshairs side by side in the top row.
Rect PlaceGround(int i) { return {33 * i, 0, 32, 32}; }
Rect PlaceDecoration(int i) { return {33 * (3 + i), 0, 32, 32}; }
Rect PlaceCrosshair(int i) { return {33 * (6 + i), 0, 32, 32}; }
Rect PlaceTarget(int i) { return {33 * i, 33, 32, 32}; }
Rect PlaceSpark(int i) { return {297 + 6 * (i % 4), i < 4 ? 0 : 6, 5, 5}; }
Rect PlaceShell(int i) { return {99 + 6 * (i % 3), i < 3 ? 66 : 92, 5, 25}; }
Rect PlaceAmmoPanel(int) { return {0, 66, 98, 48}; }
Rect PlaceScorePanel(int) { return {117, 66, 48, 48}; }
Rect PlaceDigit(int i) { return {166 + 9 * i, 66, 8, 8}; }

const RegionGroup* FindGroup(std::string_view name) {
  for (const RegionGroup& g : kRegionGroups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

}  // namespace poprange::themes
