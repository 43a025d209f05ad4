// What the theme kit's tests share: the template as a file, and sheet
// pixels and regions by name.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/bmp_tools.hpp"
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

// The template as it is written has two faults, both the artist's to paint
// over: the label plates of its 32 x 32 pictures, and its outline where it
// is a picture's own row or column along the sheet's edges.
inline void ExpectOnlyItsOwnMarks(const ThemeCheck& check) {
  std::vector<std::string> expected, found;
  for (const SheetRegion& r : SheetRegions()) {
    if (r.array == SheetArray::tileBank || r.array == SheetArray::targetBank)
      expected.push_back("plate " + RegionName(r));
    const bool onEdge = r.rect.x == 0 || r.rect.y == 0 || r.rect.x + r.rect.w == kSheetWidth;
    // The unused spark is never seen.
    if (onEdge && !r.missedWhenEmpty.empty()) expected.push_back("edge " + RegionName(r));
  }
  for (const ThemeFinding& f : check.findings) {
    ASSERT_NE(f.region, nullptr) << f.text;
    ASSERT_TRUE(f.kind == FindingKind::templatePlate || f.kind == FindingKind::templateEdge) << f.text;
    found.push_back((f.kind == FindingKind::templatePlate ? "plate " : "edge ") + RegionName(*f.region));
  }
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

#ifdef POPRANGE_SYSTEM_TEST  // only the system tests start other programs
// A theme painted on the template as an artist paints with Pillow, in the
// template's palette: argv[1] the template, argv[2] the folder. Writes
//   painted.bmp  every picture painted, plates and edge lines painted over
//   lazy.bmp     the same with the decorations left as the template has them
//   edges.bmp    the ground painted inside its boxes, the edge lines kept
//   MINE.bmp     lazy.bmp in true colour, as an editor that paints in RGB saves it
//   rgba.png     painted.bmp in RGBA, colour 0 see-through
//   reversed.png painted.bmp with its palette turned back to front
//   dark.bmp     painted.bmp with the swatch a dark grey of the template's
//   painted.png  painted.bmp as a palette PNG, by Pillow
//   true.bmp     painted.bmp in true colour
//   ghost.png    painted.bmp's first target, a picture in the sheet's palette
inline constexpr const char* kPaintSample = R"(import os, sys
from PIL import Image, ImageDraw
out = sys.argv[2]
def cube(r, g, b): return 16 + 36 * r + 6 * g + b
def paint(keep_edges=False, lazy=False):
    im = Image.open(sys.argv[1]); im.load()
    d = ImageDraw.Draw(im)
    for s in range(3):
        x, e = 33 * s, 1 if keep_edges else 0
        d.rectangle([x + (e if s == 0 else 0), e, x + 31, 31], fill=cube(0, 2 + s % 2, 0))
        for i in range(0, 32, 4): d.point((x + (i * 7 + s * 5) % 32, 4 + (i * 3) % 26), fill=cube(1, 3, 0))
    for s in range(3, 6):
        if lazy: continue
        x = 33 * s
        d.rectangle([x, 0, x + 31, 31], fill=0)
        d.ellipse([x + 12, 12, x + 18, 18], fill=cube(5, 5, 0) if s != 4 else cube(5, 1, 1))
    for s in range(6, 9):
        x, r = 33 * s, 6 + (s - 6) * 2
        d.rectangle([x, 0, x + 31, 31], fill=0)
        d.line([x + 16 - r, 16, x + 16 + r, 16], fill=cube(5, 0, 0))
        d.line([x + 16, 16 - r, x + 16, 16 + r], fill=cube(5, 0, 0))
    for s in range(9):
        x, y, rad = 33 * s, 33, [15, 5, 8, 11, 15, 13, 10, 7, 5][s]
        d.rectangle([x, y, x + 31, y + 31], fill=0)
        d.ellipse([x + 16 - rad, y + 16 - rad, x + 15 + rad, y + 15 + rad], fill=cube(5, 0, 0))
        d.ellipse([x + 16 - rad // 2, y + 16 - rad // 2, x + 15 + rad // 2, y + 15 + rad // 2], fill=cube(5, 5, 5))
    for i in range(8):
        x, y = 297 + 6 * (i % 4), 0 if i < 4 else 6
        d.rectangle([x, y, x + 4, y + 4], fill=0)
        d.point((x + 2, y + 2), fill=cube(5, 4, 0))
        d.point((x + 1, y + 2), fill=cube(5, 2, 0))
    d.rectangle([0, 66, 97, 113], fill=cube(1, 1, 2))
    d.rectangle([117, 66, 164, 113], fill=cube(1, 1, 2))
    return im
painted = paint()
painted.save(os.path.join(out, "painted.bmp"))
paint(lazy=True).save(os.path.join(out, "lazy.bmp"))
paint(lazy=True).convert("RGB").save(os.path.join(out, "MINE.bmp"))
paint(keep_edges=True).save(os.path.join(out, "edges.bmp"))
rgba = painted.convert("RGBA")
rgba.putdata([(0, 0, 0, 0) if v == 0 else c for v, c in zip(painted.getdata(), rgba.getdata())])
rgba.save(os.path.join(out, "rgba.png"))
painted.remap_palette(list(range(255, -1, -1))).save(os.path.join(out, "reversed.png"))
dark = paint()
dark.load()[166, 75] = 233
dark.save(os.path.join(out, "dark.bmp"))
painted.save(os.path.join(out, "painted.png"))
painted.convert("RGB").save(os.path.join(out, "true.bmp"))
painted.crop((33, 33, 65, 65)).save(os.path.join(out, "ghost.png"))
)";

// The template as t.bmp and the painted sheets above, in dir.
inline void PaintSample(const std::filesystem::path& dir) {
  WriteAll(dir / "t.bmp", TemplateFile());
  {
    std::ofstream script(dir / "paint.py");
    script << kPaintSample;
  }
  const CommandResult run = RunCommand(std::string(kSystemPython) + " " + Quoted(dir / "paint.py") + " " +
                                       Quoted(dir / "t.bmp") + " " + Quoted(dir));
  if (run.status != 0) throw std::runtime_error("painting the sample failed: " + run.output);
}

#endif

}  // namespace poprange::testing
