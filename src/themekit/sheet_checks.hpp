// What the theme checker's two files share (theme_kit.cpp, the checks of
// each region; palette_checks.cpp, the checks of the palette): the sheet and
// the template as the checks see them, and the words of a finding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image.hpp"
#include "machine/display.hpp"
#include "startup/sheet_regions.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange::kit {

// The loaded sheet, read the way CutSheet reads it, with the colours the
// game shows.
class LoadedSheet {
 public:
  LoadedSheet(const ScreenImage& image, const Palette& palette) : image_(image), palette_(palette) {}
  uint8_t At(int x, int y) const {
    return image_.Bytes()[kScreenPixelOffset + static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)];
  }
  // Pixel (x, y) of a region's picture.
  uint8_t In(const SheetRegion& r, int x, int y) const { return At(r.rect.x + x, r.rect.y + y); }
  Rgb6 Colour(uint8_t index) const { return palette_[index]; }

 private:
  const ScreenImage& image_;
  const Palette& palette_;
};

// The template, pixels and colours, to recognise what is left of it by
// what the player would see: a re-quantised or re-ordered copy of it has
// other indices but the same colours.
struct TemplateSheet {
  std::vector<uint8_t> pixels = TemplatePixels();
  Palette colours = [] {
    Palette p{};
    const auto rgb = TemplatePalette();
    for (std::size_t k = 0; k < 256; ++k)
      p[k] = {static_cast<uint8_t>(rgb[3 * k] >> 2), static_cast<uint8_t>(rgb[3 * k + 1] >> 2),
              static_cast<uint8_t>(rgb[3 * k + 2] >> 2)};
    return p;
  }();
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSheetWidth + x)]; }
};

// Within what a re-quantising tool moves a colour.
inline bool Near(Rgb6 a, Rgb6 b) {
  auto close = [](int u, int v) { return u - v <= 6 && v - u <= 6; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

inline std::string ColourText(Rgb6 c) {
  return "(" + std::to_string(Expand6(c.r)) + ", " + std::to_string(Expand6(c.g)) + ", " +
         std::to_string(Expand6(c.b)) + ")";
}

inline std::string Plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

inline ThemeFinding Finding(FindingKind kind, const SheetRegion* region, int pixels, std::string detail) {
  std::string text = region ? RegionName(*region) + ": " + detail : std::move(detail);
  return {kind, region, pixels, std::move(text)};
}

inline bool IsGround(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot <= 2; }
inline bool IsDecoration(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot >= 3 && r.slot <= 5; }
inline bool IsCrosshair(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot >= 6; }

// Entry 0 holding what the pictures are surrounded by, text that cannot be
// read on its ground, and a palette a tool re-ordered.
void CheckPalette(const LoadedSheet& sheet, const TemplateSheet& templ, int coloursUsed,
                  std::vector<ThemeFinding>& findings);

}  // namespace poprange::kit
