// The test sheet: every region of the layout holding something visible.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "src/graphics/bmp_writer.hpp"  // spelled out: tests/graphics has a header of this name
#include "startup/sheet_regions.hpp"

namespace poprange::testing {

// A 320 x 200 sheet where every region of the layout holds something visible:
// each picture is a filled block of its own colour with a transparent border,
// the swatch is colour 15 and the palette a ramp.
inline std::vector<uint8_t> TestSheetPixels() {
  std::vector<uint8_t> px(320 * 200, 0);
  auto fill = [&](const SheetRect& r, int inset, uint8_t colour) {
    for (int y = r.y + inset; y < r.y + r.h - inset; ++y)
      for (int x = r.x + inset; x < r.x + r.w - inset; ++x) px[static_cast<std::size_t>(y * 320 + x)] = colour;
  };
  // The sheet's own table of regions, so the fixture cannot drift from the layout.
  for (const SheetRegion& region : SheetRegions()) {
    const int slot = region.slot < 0 ? 0 : region.slot;
    switch (region.array) {
      case SheetArray::tileBank:  // ground tiles fill their cell so the backdrop has no holes
        fill(region.rect, slot <= 2 ? 0 : 1, static_cast<uint8_t>(20 + slot));
        break;
      case SheetArray::targetBank:
        fill(region.rect, 1, static_cast<uint8_t>(40 + slot));
        break;
      case SheetArray::sparkBank:
        fill(region.rect, 0, static_cast<uint8_t>(60 + slot));
        break;
      case SheetArray::shellBank:
        fill(region.rect, 1, static_cast<uint8_t>(70 + slot));
        break;
      case SheetArray::ammoPanel:
        fill(region.rect, 1, 80);
        break;
      case SheetArray::scorePanel:
        fill(region.rect, 1, 81);
        break;
      case SheetArray::digitBank:
        fill(region.rect, 1, static_cast<uint8_t>(90 + slot));
        break;
    }
  }
  px[kSwatchY * 320 + kSwatchX] = 15;
  return px;
}

inline std::array<uint8_t, kBmpPaletteBytes> TestSheetPalette() {
  std::array<uint8_t, kBmpPaletteBytes> rgb{};
  for (std::size_t k = 0; k < 256; ++k) {
    rgb[3 * k] = static_cast<uint8_t>(k);
    rgb[3 * k + 1] = static_cast<uint8_t>(255 - k);
    rgb[3 * k + 2] = static_cast<uint8_t>((k * 7) & 255);
  }
  return rgb;
}

// dataDir/gfx/<name>.bmp holding the test sheet.
inline void WriteTestSheet(const std::filesystem::path& dataDir, const std::string& name) {
  std::filesystem::create_directories(dataDir / "gfx");
  const auto px = TestSheetPixels();
  const auto pal = TestSheetPalette();
  WriteBmp(dataDir / "gfx" / (name + ".bmp"), 320, 200, px, pal);
}

}  // namespace poprange::testing
