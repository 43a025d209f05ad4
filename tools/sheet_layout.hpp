// Where each picture lies on a theme's sheet, by the names the art sources use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "startup/sheet_regions.hpp"

namespace poprange::themes {

// The places come from the game's own table of the sheet, so the compiler
// and the game cannot disagree about where a picture lies.
using Rect = SheetRect;

// A group of equal pictures: "ground 0".."ground 2", "ammo-panel", ...
struct RegionGroup {
  std::string_view name;
  int count;  // 1 for the panels, which take no index
  int w, h;
  Rect (*place)(int index);
};

Rect PlaceGround(int i);
Rect PlaceDecoration(int i);
Rect PlaceCrosshair(int i);
Rect PlaceTarget(int i);
Rect PlaceSpark(int i);
Rect PlaceShell(int i);
Rect PlaceAmmoPanel(int i);
Rect PlaceScorePanel(int i);
Rect PlaceDigit(int i);

inline constexpr std::array<RegionGroup, 9> kRegionGroups = {{
    {"ground", 3, 32, 32, PlaceGround},
    {"decoration", 3, 32, 32, PlaceDecoration},
    {"crosshair", 3, 32, 32, PlaceCrosshair},
    {"target", 9, 32, 32, PlaceTarget},
    {"spark", 8, 5, 5, PlaceSpark},
    {"shell", 6, 5, 25, PlaceShell},
    {"ammo-panel", 1, 98, 48, PlaceAmmoPanel},
    {"score-panel", 1, 48, 48, PlaceScorePanel},
    {"digit", 10, 8, 8, PlaceDigit},
}};

const RegionGroup* FindGroup(std::string_view name);

// Every picture of the sheet counted once: 3 + 3 + 3 + 9 + 8 + 6 + 1 + 1 + 10.
static_assert(kRegionCount == 44);

}  // namespace poprange::themes
