// The theme kit's template: every region outlined and labelled, the swatch
// marked and a legend in the free rows, in a palette made to paint with.
#include <string_view>

#include "platform/font.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange {

namespace {

// Its palette: index 0 transparent, 1 to 15 the kit's marks, then a colour
// cube and a grey ramp to paint with. Every entry differs from every other,
// so no editor has a reason to merge two of them and renumber the pixels.
namespace ink {
constexpr uint8_t kOutline = 1;
constexpr uint8_t kGround = 2;  // ground tiles must be opaque all over
constexpr uint8_t kPlate = 3;
constexpr uint8_t kLabel = 4;
constexpr uint8_t kMark = 5;   // where the game draws shells, digits, the aim point
constexpr uint8_t kText = 15;  // the swatch; the loading text uses entry 15 as well
}  // namespace ink

struct Colour {
  uint8_t r, g, b;
};

constexpr std::array<Colour, 16> kKitColours = {{
    {0, 0, 0},
    {255, 70, 190},
    {38, 58, 44},
    {56, 56, 84},
    {222, 226, 250},
    {112, 112, 150},
    {170, 86, 4},
    {170, 170, 171},
    {85, 85, 86},
    {86, 86, 255},
    {86, 255, 86},
    {86, 255, 255},
    {255, 86, 86},
    {250, 86, 250},
    {255, 255, 86},
    {255, 238, 120},
}};

// Tiny digits for pictures too small for the font: 3 x 5, '#' ink.
constexpr std::array<std::string_view, 10> kTinyDigits = {
    "####.##.##.####", ".#.##..#..#.###", "###..#####..###", "###..#.##..####", "#.##.####..#..#",
    "####..###..####", "####..####.####", "###..#..#.#..#.", "####.#####.####", "####.####..####",
};

constexpr std::array<std::string_view, 9> kLegend = {
    "T0-2 ground  T3-5 decorations",           "T6 crosshair, T7-8 recoil; aim at 16,16",
    "G0-8 target frames; G0 decides hits",     "S0 shot mark  S1-3 shot  S4-6 hit sparks",
    "S7 unused  H0 shell  H1-5 fired shell",   "D0-9 digits  swatch (166,75) text colour",
    "Colour 0 is transparent. Paint over the", "labels and the pink line on the sheet's",
    "edges, the box's own first row/column.",
};
constexpr int kLegendTop = 128;
constexpr int kLineStep = 8;

consteval bool LegendFits() {
  for (std::string_view line : kLegend)
    if (line.size() * 8 > static_cast<std::size_t>(kSheetWidth)) return false;
  return kLegendTop + static_cast<int>(kLegend.size()) * kLineStep <= kSheetHeight;
}
static_assert(LegendFits(), "the legend must fit in the free rows");

class Sketch {
 public:
  Sketch() : px_(static_cast<std::size_t>(kSheetWidth) * kSheetHeight, 0) {}

  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && x < kSheetWidth && y >= 0 && y < kSheetHeight) px_[static_cast<std::size_t>(y * kSheetWidth + x)] = c;
  }
  void Fill(SheetRect r, uint8_t c) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, c);
  }
  // The rectangle's border only, clipped to clip.
  void Frame(SheetRect r, uint8_t c, SheetRect clip = {0, 0, kSheetWidth, kSheetHeight}) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const bool border = x == r.x || x == r.x + r.w - 1 || y == r.y || y == r.y + r.h - 1;
        if (border && clip.Contains(x, y)) Set(x, y, c);
      }
  }
  void Text(int x, int y, std::string_view text, uint8_t c) {
    for (char ch : text) {
      const auto& glyph = Glyph(static_cast<unsigned char>(ch));
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
          if (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) Set(x + col, y + row, c);
      x += 8;
    }
  }
  void TinyDigit(int x, int y, int digit, uint8_t c) {
    const std::string_view art = kTinyDigits[static_cast<std::size_t>(digit)];
    for (int i = 0; i < 15; ++i)
      if (art[static_cast<std::size_t>(i)] == '#') Set(x + i % 3, y + i / 3, c);
  }
  std::vector<uint8_t> Take() { return std::move(px_); }

 private:
  std::vector<uint8_t> px_;
};

// Outlines go in the one-pixel gaps around each region, so they are never
// part of a picture, except along the sheet's edges, where there is no gap.
SheetRect OutlineRect(const SheetRegion& region) {
  const SheetRect& r = region.rect;
  const int left = r.x > 0 ? r.x - 1 : r.x;
  const int top = r.y > 0 ? r.y - 1 : r.y;
  const int right = r.x + r.w < kSheetWidth ? r.x + r.w : r.x + r.w - 1;
  const int bottom = r.y + r.h < kSheetHeight ? r.y + r.h : r.y + r.h - 1;
  return {left, top, right - left + 1, bottom - top + 1};
}

// A 32 x 32 picture's label sits on a plate along its bottom edge: the same
// place in every slot, so the target frames stay inside slot 0's plate, and
// low enough that a crosshair's marks still centre on (16, 16).
void DrawPlate(Sketch& canvas, const SheetRegion& r) {
  const SheetRect& p = kTemplatePlate;
  canvas.Fill({r.rect.x + p.x, r.rect.y + p.y, p.w, p.h}, ink::kPlate);
  canvas.Text(r.rect.x + p.x + 1, r.rect.y + p.y + 1, RegionLabel(r), ink::kLabel);
}

void DrawAimPoint(Sketch& canvas, const SheetRegion& r) {
  const int cx = r.rect.x + 16, cy = r.rect.y + 16;
  for (int d = -4; d <= 4; ++d) {
    canvas.Set(cx + d, cy, ink::kMark);
    canvas.Set(cx, cy + d, ink::kMark);
  }
  canvas.Set(cx, cy, ink::kOutline);
}

// Where the game puts the numbers and the shells on each panel.
void DrawAmmoPanelMarks(Sketch& canvas, const SheetRegion& r) {
  const int x = r.rect.x, y = r.rect.y;
  for (int k = 0; k < 2; ++k) canvas.Frame({x + 7 + 9 * k, y + 8, 8, 8}, ink::kMark);
  for (int i = 0; i < 11; ++i) canvas.Frame({x + 27 + 6 * i, y + 15, 5, 25}, ink::kMark);
  canvas.Text(x + 60, y + 4, RegionLabel(r), ink::kLabel);
}

void DrawScorePanelMarks(Sketch& canvas, const SheetRegion& r) {
  const int x = r.rect.x, y = r.rect.y;
  for (int k = 0; k < 5; ++k) canvas.Frame({x + 1 + 9 * k, y + 14, 8, 8}, ink::kMark);
  // The multiplier's second digit runs past the panel's edge.
  for (int k = 0; k < 2; ++k) canvas.Frame({x + 33 + 9 * k, y + 35, 8, 8}, ink::kMark, r.rect);
  canvas.Text(x + 22, y + 35, "x", ink::kLabel);
  canvas.Text(x + 4, y + 3, RegionLabel(r), ink::kLabel);
}

void DrawContents(Sketch& canvas, const SheetRegion& r) {
  switch (r.array) {
    case SheetArray::tileBank:
      DrawPlate(canvas, r);
      if (r.slot >= 6) DrawAimPoint(canvas, r);
      break;
    case SheetArray::targetBank:
      DrawPlate(canvas, r);
      break;
    case SheetArray::sparkBank:
      canvas.TinyDigit(r.rect.x + 1, r.rect.y, r.slot, ink::kLabel);
      break;
    case SheetArray::shellBank:
      canvas.TinyDigit(r.rect.x + 1, r.rect.y + 1, r.slot, ink::kLabel);
      break;
    case SheetArray::ammoPanel:
      DrawAmmoPanelMarks(canvas, r);
      break;
    case SheetArray::scorePanel:
      DrawScorePanelMarks(canvas, r);
      break;
    case SheetArray::digitBank:
      canvas.Text(r.rect.x, r.rect.y, std::string(1, static_cast<char>('0' + r.slot)), ink::kLabel);
      break;
  }
}

void DrawSwatch(Sketch& canvas) {
  canvas.Set(kSwatchX, kSwatchY, ink::kText);
  // A leader down from the swatch to its name, written in the text colour.
  for (int y = kSwatchY + 2; y <= kSwatchY + 7; ++y) canvas.Set(kSwatchX, y, ink::kOutline);
  for (int x = kSwatchX; x <= kSwatchX + 2; ++x) canvas.Set(x, kSwatchY + 7, ink::kOutline);
  canvas.Text(kSwatchX + 4, kSwatchY + 4, "text colour", ink::kText);
}

void DrawFreeArea(Sketch& canvas) {
  // The small pictures are named beside their blocks.
  canvas.Text(304, 14, "S", ink::kLabel);
  canvas.Text(87, 119, "H0-H5", ink::kLabel);
  canvas.Text(132, 119, "poprange theme template", ink::kMark);
  for (std::size_t i = 0; i < kLegend.size(); ++i)
    canvas.Text(0, kLegendTop + static_cast<int>(i) * kLineStep, kLegend[i], ink::kLabel);
}

}  // namespace

std::vector<uint8_t> TemplatePixels() {
  Sketch canvas;
  for (const SheetRegion& r : SheetRegions())
    if (r.array == SheetArray::tileBank && r.slot <= 2) canvas.Fill(r.rect, ink::kGround);
  for (const SheetRegion& r : SheetRegions()) canvas.Frame(OutlineRect(r), ink::kOutline);
  for (const SheetRegion& r : SheetRegions()) DrawContents(canvas, r);
  DrawSwatch(canvas);
  DrawFreeArea(canvas);
  return canvas.Take();
}

std::array<uint8_t, kBmpPaletteBytes> TemplatePalette() {
  std::array<uint8_t, kBmpPaletteBytes> rgb{};
  auto put = [&](std::size_t k, Colour c) {
    rgb[3 * k] = c.r;
    rgb[3 * k + 1] = c.g;
    rgb[3 * k + 2] = c.b;
  };
  for (std::size_t k = 0; k < kKitColours.size(); ++k) put(k, kKitColours[k]);
  // Cube levels that meet none of the kit's colours nor the greys below.
  constexpr std::array<uint8_t, 6> kLevels = {20, 67, 114, 161, 208, 255};
  for (std::size_t k = 0; k < 216; ++k) put(16 + k, {kLevels[k / 36], kLevels[k / 6 % 6], kLevels[k % 6]});
  for (std::size_t k = 0; k < 24; ++k) {
    const auto v = static_cast<uint8_t>(5 + 10 * k);
    put(232 + k, {v, v, v});
  }
  return rgb;
}

}  // namespace poprange
