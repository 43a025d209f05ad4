// What the theme kit's tests share: the template as a file, and sheet
// pixels and regions by name.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "src/graphics/bmp_writer.hpp"
#include "startup/test_sheet.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange::testing {

inline std::vector<uint8_t> TemplateFile() {
  const std::vector<uint8_t> px = TemplatePixels();
  return poprange::EncodeBmp(kSheetWidth, kSheetHeight, px, TemplatePalette());
}

// The test sheet's palette with the template's first 16 entries: black
// for colour 0, the plate's two colours, bright text at entry 15.
inline std::array<uint8_t, kBmpPaletteBytes> KitPalette() {
  std::array<uint8_t, kBmpPaletteBytes> rgb = TestSheetPalette();
  const auto kit = TemplatePalette();
  std::copy_n(kit.begin(), 16 * 3, rgb.begin());
  return rgb;
}

inline uint8_t& Pixel(std::vector<uint8_t>& px, int x, int y) {
  return px[static_cast<std::size_t>(y * kSheetWidth + x)];
}

inline const SheetRegion& Region(SheetArray array, int slot) {
  for (const SheetRegion& r : SheetRegions())
    if (r.array == array && r.slot == slot) return r;
  throw std::logic_error("no such region");
}

}  // namespace poprange::testing
