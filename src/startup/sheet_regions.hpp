// Every picture of a theme's sheet in one table: where it lies, which array
// and slot it lands in, what it is for and what a player misses without it.
// CutSheet, the theme kit's template and its checker all walk it. The sizes
// are the banks' (game/context.hpp); the build checks that they fit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace poprange {

inline constexpr int kSheetWidth = 320;
inline constexpr int kSheetHeight = 200;
inline constexpr int kSwatchX = 166;
inline constexpr int kSwatchY = 75;

enum class SheetArray : uint8_t { tileBank, targetBank, sparkBank, shellBank, ammoPanel, scorePanel, digitBank };

struct SheetRect {
  int x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
  constexpr bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct SheetRegion {
  SheetArray array;
  int slot;  // -1 for the two panels, which hold one picture
  SheetRect rect;
  std::string_view purpose;
  // Finishes "empty (...)"; empty when nothing draws the picture.
  std::string_view missedWhenEmpty;
};

inline constexpr int kRegionCount = 44;

// In the order CutSheet cuts them.
std::span<const SheetRegion, kRegionCount> SheetRegions();

std::string_view ArrayName(SheetArray array);
// "tileBank slot 7", "ammoPanel".
std::string RegionName(const SheetRegion& region);
// The template's short label: "T7", "G0", "S3", "H5", "D9", "AMMO", "SCORE".
std::string RegionLabel(const SheetRegion& region);

}  // namespace poprange
