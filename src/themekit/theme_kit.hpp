// The theme kit: a template sheet for an artist to paint over, and a checker
// that loads a sheet as the game does and says, region by region, what a
// player would miss. Both run from the command line before any window opens.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/bmp_writer.hpp"
#include "startup/sheet_regions.hpp"

namespace poprange {

enum class FindingKind : uint8_t {
  sheetSize,           // not 320 x 200: part of it is ignored or missing
  empty,               // a picture the game draws is all colour 0
  outsideHitShape,     // a target frame shows pixels where slot 0 has none
  groundHoles,         // a ground tile lets colour 0 through
  crosshairOffCentre,  // the crosshair's pixels do not centre on (16, 16)
  swatchZero,          // the text colour is the transparent colour
  noTransparent,       // a target, decoration or crosshair is a solid box
  pastPalette,         // pixels (or the swatch) use colours the palette lacks: black
  templatePlate,       // the template's label plate is left in a 32 x 32 picture
  templateEdge,        // the template's edge line is left along a picture's side on the sheet's edge
  transparentMoved,    // the colour around the pictures is not entry 0, so it is drawn
  textUnreadable,      // the text colour is (nearly) the colour of the text's ground
  paletteReordered,    // the template's colours sit at other entries, and 0 or 15 moved with them
};

// A warning: the sheet loads, but a player sees something wrong.
struct ThemeFinding {
  FindingKind kind;
  const SheetRegion* region = nullptr;  // none for the sheet size, the swatch and the palette
  int pixels = 0;                       // the pixels concerned, where they are counted
  std::string text;                     // the line the checker prints
};

struct ThemeCheck {
  bool usable = false;
  // When not usable its first line completes "the file "; any further
  // lines say how to mend the file.
  std::string reason;
  std::vector<ThemeFinding> findings;
};

// Loads the file's bytes with the game's loader and examines what it cut.
ThemeCheck CheckThemeBytes(std::span<const uint8_t> file);
ThemeCheck CheckThemeFile(const std::filesystem::path& path);
// One line per finding, then "NAME: usable" or "NAME: not usable: ..." and
// the lines of advice that come with the reason.
std::vector<std::string> CheckLines(const ThemeCheck& check, const std::string& name);

// The template: every region outlined and labelled, the swatch marked, a
// legend below row 117. Pixels top row first.
std::vector<uint8_t> TemplatePixels();
std::array<uint8_t, kBmpPaletteBytes> TemplatePalette();
// A picture put on the template's palette order: the template's colours on
// their own entries, the transparent colour (the colour around the pictures
// drawn over the ground, or see-through pixels) on entry 0, a palette
// sheet's other colours on their own entries where free, the rest on the
// free entries nearest them; a picture of more colours than a palette
// holds takes the nearest of the template's.
struct ConvertedSheet {
  bool usable = false;
  std::string reason;           // when not: completes "the file "
  std::vector<uint8_t> pixels;  // 320 x 200, top row first
  std::array<uint8_t, kBmpPaletteBytes> palette{};
  std::vector<std::string> notes;  // what the conversion chose
};
ConvertedSheet ConvertSheetBytes(std::span<const uint8_t> file);

// A sheet is written as its name ends: ".bmp" (8-bit BMP) or ".png"
// (palette PNG), in any case; nullopt for any other name.
enum class SheetFormat : uint8_t { bmp, png };
std::optional<SheetFormat> SheetFormatFor(const std::filesystem::path& path);
// Through a temporary beside path; false (and path untouched) on failure.
bool WriteSheet(const std::filesystem::path& path, SheetFormat format, std::span<const uint8_t> pixels,
                std::span<const uint8_t, kBmpPaletteBytes> palette);

// Where in each 32 x 32 picture the template puts its label plate.
inline constexpr SheetRect kTemplatePlate = {7, 22, 18, 10};

}  // namespace poprange
