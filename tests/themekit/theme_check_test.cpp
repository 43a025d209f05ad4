// The theme checker: each fault found in the region it lies in, and the
// lines that say what a player would see. Sheets that outside tools make are
// artist_sheets_test.cpp's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bmp_tools.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

using testing::KitPalette;
using testing::Pixel;
using testing::Region;
using testing::TestSheetPixels;

// Panels already use slot -1, so this has to be another negative number.
constexpr int kWholeSheet = -2;  // a finding of no region: the size, the swatch

// One finding a case expects. It is compared with the ThemeFinding at the same position in the
// checker's list, so a case's entries must stand in the order the checker reports them.
struct Expected {
  FindingKind kind;
  SheetArray array;  // ignored for kWholeSheet
  int slot;
  int pixels;
};

// The sheet as a file whose table holds only its first colours.
std::vector<uint8_t> SheetFile(const std::vector<uint8_t>& px, uint32_t colours = 256) {
  // Every pixel is written as it is, even one whose index is not below colours; the cases with a
  // palette of 100 depend on that.
  return EncodeBmp(testing::IndexedPicture(320, 200, px, KitPalette(), colours));
}

using Fault = std::function<void(std::vector<uint8_t>&)>;
using K = FindingKind;
using A = SheetArray;

Fault Fill(SheetArray array, int slot, uint8_t colour) {
  // The arguments are copied into the lambda because the faults sit in kFaults and run long after
  // Fill has returned. Region is looked up when the fault runs, so a slot that does not exist
  // throws inside the test and not while the table is being built.
  return [=](std::vector<uint8_t>& px) {
    const SheetRegion& r = Region(array, slot);
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x) Pixel(px, r.rect.x + x, r.rect.y + y) = colour;
  };
}

// Index 0 is the transparent colour, so a region filled with it counts as empty.
Fault Clear(SheetArray array, int slot) { return Fill(array, slot, 0); }

// A crosshair of one filled box, corners relative to the tile.
Fault Crosshair(int slot, int x1, int y1, int x2, int y2) {
  // Measured from the aim point (16, 16): the box 3..31 both ways has its centre at (17, 17), one
  // pixel off each way, and passes. The box 4..31 by 1..31 has its centre at (17.5, 16) and is
  // reported with its 28 x 31 = 868 pixels.
  return [=](std::vector<uint8_t>& px) {
    const SheetRegion& r = Region(A::tileBank, slot);
    // The old crosshair goes first, so that the box alone decides the centre and the pixel count.
    Clear(A::tileBank, slot)(px);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Pixel(px, r.rect.x + x, r.rect.y + y) = 9;
  };
}

// The template's label plate, the first pixels of it painted over.
Fault Plate(int slot, int painted) {
  // The plate is walked row by row, and what is not painted comes from the same place on the
  // template, so a slot gets its own label. Of the plate's 180 pixels Plate(3, 50) leaves 130,
  // which is reported; Plate(6, 91) leaves 89, just under half, which is not.
  return [=](std::vector<uint8_t>& px) {
    const std::vector<uint8_t> t = TemplatePixels();
    const SheetRect& r = Region(A::tileBank, slot).rect;
    const SheetRect& p = kTemplatePlate;
    for (int i = 0; i < p.w * p.h; ++i) {
      const int x = r.x + p.x + i % p.w, y = r.y + p.y + i / p.w;
      Pixel(px, x, y) = i < painted ? 26 : t[static_cast<std::size_t>(y * kSheetWidth + x)];
    }
  };
}

Fault SetPixel(int x, int y, uint8_t colour) {
  return [=](std::vector<uint8_t>& px) { Pixel(px, x, y) = colour; };
}

// Runs a and then b on the same pixels, so b wins where they overlap. Both are held as copies,
// since the arguments are usually temporaries.
Fault Both(const Fault& a, const Fault& b) {
  return [=](std::vector<uint8_t>& px) {
    a(px);
    b(px);
  };
}

// Has to stand above kFaults: globals of one source file are initialised from top to bottom, and
// the table copies this one.
const Fault kNoFault = [](std::vector<uint8_t>&) {};

struct FaultCase {
  const char* what;
  Fault fault;
  std::vector<Expected> found;
  uint32_t colours = 256;  // the palette's length
};

// Each case starts from the unchanged test sheet. Findings are listed in the checker's order, not
// the order of painting: the second case clears the digit first, yet expects the panel first.
const FaultCase kFaults[] = {
    {"the test sheet as it is", kNoFault, {}},
    {"an empty target frame", Clear(A::targetBank, 3), {{K::empty, A::targetBank, 3, 0}}},
    {"an empty digit and an empty panel",
     Both(Clear(A::digitBank, 4), Clear(A::scorePanel, -1)),
     {{K::empty, A::scorePanel, -1, 0}, {K::empty, A::digitBank, 4, 0}}},
    {"the unused spark may be empty", Clear(A::sparkBank, 7), {}},
    {"a hit frame reaching past slot 0",
     [](std::vector<uint8_t>& px) {
       // The test sheet's targets leave their border transparent.
       for (int x = 0; x < 14; ++x) Pixel(px, 6 * 33 + x, 33) = 7;
     },
     {{K::outsideHitShape, A::targetBank, 6, 14}}},
    {"a hole in a ground tile", SetPixel(33 + 5, 5, 0), {{K::groundHoles, A::tileBank, 1, 1}}},
    {"the swatch at colour 0", SetPixel(kSwatchX, kSwatchY, 0), {{K::swatchZero, A::tileBank, kWholeSheet, 1}}},
    {"a crosshair in its tile's corner", Crosshair(7, 0, 0, 9, 9), {{K::crosshairOffCentre, A::tileBank, 7, 100}}},
    {"a crosshair a pixel off is centred enough", Crosshair(6, 3, 3, 31, 31), {}},
    {"a crosshair a pixel and a half off", Crosshair(8, 4, 1, 31, 31), {{K::crosshairOffCentre, A::tileBank, 8, 868}}},
    {"a solid first target", Fill(A::targetBank, 0, 40), {{K::noTransparent, A::targetBank, 0, 1024}}},
    {"a solid decoration", Fill(A::tileBank, 4, 24), {{K::noTransparent, A::tileBank, 4, 1024}}},
    {"a solid crosshair", Fill(A::tileBank, 6, 26), {{K::noTransparent, A::tileBank, 6, 1024}}},
    {"solid panels and shells are as they should be", Both(Fill(A::scorePanel, -1, 81), Fill(A::shellBank, 2, 72)), {}},
    {"pixels past a palette of 100",
     [](std::vector<uint8_t>& px) {
       // Sheet pixels (104..108, 40), five of them inside target frame 3, which starts at (99,
       // 33). Index 200 is past a palette of 100 colours.
       for (int x = 5; x < 10; ++x) Pixel(px, 99 + x, 40) = 200;
     },
     {{K::pastPalette, A::targetBank, 3, 5}},
     100},
    {"the swatch past a palette of 100",
     SetPixel(kSwatchX, kSwatchY, 150),
     {{K::pastPalette, A::tileBank, kWholeSheet, 1}},
     100},
    {"a palette of 100 that the sheet keeps to", kNoFault, {}, 100},
    {"the template's plate left under the crosshair", Plate(7, 0), {{K::templatePlate, A::tileBank, 7, 180}}},
    {"the template's plate left on a decoration", Plate(3, 50), {{K::templatePlate, A::tileBank, 3, 130}}},
    {"a plate mostly painted over", Plate(6, 91), {}},
    {"the template's pink left along a ground tile's top",
     [](std::vector<uint8_t>& px) {
       // The top row of ground tile 1, which spans columns 33 to 64: 32 pixels.
       for (int x = 33; x < 65; ++x) Pixel(px, x, 0) = 1;
     },
     {{K::templateEdge, A::tileBank, 1, 32}}},
    {"a ground tile all of the outline's pink has no line", Fill(A::tileBank, 1, 1), {}},
    {"a field of the plate's colour is no plate",
     [](std::vector<uint8_t>& px) {
       const SheetRect& r = Region(A::tileBank, 6).rect;
       // The same 18 x 10 place the plate takes, but in a single colour with no label on it, so
       // the colour alone must not raise the finding.
       for (int y = 22; y < 32; ++y)
         for (int x = 7; x < 25; ++x) Pixel(px, r.x + x, r.y + y) = 3;
     },
     {}},
};

TEST(ThemeCheck, FindsEachFaultWhereItIs) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> px = TestSheetPixels();
    c.fault(px);
    const ThemeCheck check = CheckThemeBytes(SheetFile(px, c.colours));
    ASSERT_TRUE(check.usable) << check.reason;
    // Collected up front so that a wrong count shows all the lines the checker gave. The count is
    // asserted before the loop below indexes both lists.
    std::string texts;
    for (const ThemeFinding& f : check.findings) texts += f.text + "\n";
    ASSERT_EQ(check.findings.size(), c.found.size()) << texts;
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      const ThemeFinding& f = check.findings[i];
      const Expected& e = c.found[i];
      SCOPED_TRACE(f.text);
      EXPECT_EQ(f.kind, e.kind);
      EXPECT_EQ(f.pixels, e.pixels);
      // A finding about the whole sheet carries no region, so there is no array or slot to
      // compare.
      if (e.slot == kWholeSheet) {
        EXPECT_EQ(f.region, nullptr);
      } else {
        ASSERT_NE(f.region, nullptr);
        EXPECT_EQ(f.region->array, e.array);
        EXPECT_EQ(f.region->slot, e.slot);
      }
    }
  }
}

TEST(ThemeCheck, LinesNameTheRegionAndWhatThePlayerMisses) {
  std::vector<uint8_t> px = TestSheetPixels();
  for (int y = 33; y <= 64; ++y)
    for (int x = 99; x <= 130; ++x) Pixel(px, x, y) = 0;  // targetBank slot 3
  for (int x = 0; x < 14; ++x) Pixel(px, 6 * 33 + x, 33) = 7;
  Pixel(px, kSwatchX, kSwatchY) = 0;
  const ThemeCheck check = CheckThemeBytes(EncodeBmp(320, 200, px, KitPalette()));
  // One line for each finding, the swatch after the regions, then the verdict. None of these
  // faults makes the sheet unusable.
  const std::vector<std::string> expected = {
      "targetBank slot 3: empty (the target vanishes for two frames as it rises and two as it sinks)",
      "targetBank slot 6: 14 opaque pixels outside slot 0's outline (players see target where a shot misses)",
      "swatch (166, 75) is index 0 (all text will be invisible)",
      "RANGE.bmp: usable",
  };
  EXPECT_EQ(CheckLines(check, "RANGE.bmp"), expected);
}

TEST(ThemeCheck, LinesOfTheNewerFindingsSayWhatThePlayerSees) {
  std::vector<uint8_t> px = TestSheetPixels();
  const SheetRect& t0 = Region(SheetArray::targetBank, 0).rect;
  // A solid slot 0 also leaves no room outside its outline, so no later frame is reported for
  // reaching past it.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) Pixel(px, t0.x + x, t0.y + y) = 40;
  Pixel(px, 200, 5) = 120;  // in the crosshair at rest
  const std::vector<uint8_t> t = TemplatePixels();
  const SheetRect& t8 = Region(SheetArray::tileBank, 8).rect;
  for (int y = 22; y < 32; ++y)
    for (int x = 7; x < 25; ++x)
      Pixel(px, t8.x + x, t8.y + y) = t[static_cast<std::size_t>((t8.y + y) * 320 + t8.x + x)];
  // The tiles come before the target although the target was painted first. The name given to
  // CheckLines is only printed: the bytes checked here are a BMP.
  const std::vector<std::string> expected = {
      "tileBank slot 6: 1 pixel uses a colour past the palette's 100 (players see them black)",
      "tileBank slot 8: the template's label plate is still there (players see a dark box marked T8 below the "
      "crosshair)",
      "targetBank slot 0: no transparent pixel (players see a solid 32 x 32 box for a target, and a shot anywhere in "
      "it hits)",
      "SOLID.png: usable",
  };
  EXPECT_EQ(CheckLines(CheckThemeBytes(SheetFile(px, 100)), "SOLID.png"), expected);
}

TEST(ThemeCheck, ASheetOfAnotherSizeIsUsableWithAWarning) {
  // Larger: the game takes the top-left part, which here is the test sheet.
  const std::vector<uint8_t> sheet = TestSheetPixels();
  // The filler is not transparent, yet it must bring no finding beyond the one about the size.
  std::vector<uint8_t> big(400 * 300, 5);
  // Rows are 320 pixels apart in the source and 400 in the copy, so each row is copied on its own.
  for (int y = 0; y < 200; ++y) std::copy_n(sheet.begin() + y * 320, 320, big.begin() + y * 400);
  const ThemeCheck large = CheckThemeBytes(EncodeBmp(400, 300, big, KitPalette()));
  ASSERT_TRUE(large.usable);
  ASSERT_EQ(large.findings.size(), 1u);
  EXPECT_EQ(large.findings[0].text,
            "the picture is 400 x 300, not 320 x 200 (the game reads only its top-left 320 x 200)");

  // Narrower: the pictures beyond it are empty.
  std::vector<uint8_t> narrow(200 * 200);
  // Keeps columns 0 to 199. The swatch at column 166 survives, while digit 9 lies wholly beyond
  // the cut and becomes the last finding.
  for (int y = 0; y < 200; ++y) std::copy_n(sheet.begin() + y * 320, 200, narrow.begin() + y * 200);
  const ThemeCheck small = CheckThemeBytes(EncodeBmp(200, 200, narrow, KitPalette()));
  ASSERT_TRUE(small.usable);
  EXPECT_EQ(small.findings.front().kind, FindingKind::sheetSize);
  EXPECT_EQ(small.findings.back().text,
            "digitBank slot 9: empty (that digit is missing from the score, the multiplier "
            "and the seconds left)");
}

TEST(ThemeCheck, TheShippedThemesHaveNoFinding) {
  for (const char* theme : {"RANGE", "NIGHT", "WINTER"}) {
    SCOPED_TRACE(theme);
    const ThemeCheck check =
        CheckThemeFile(std::filesystem::path(POPRANGE_SOURCE_DIR) / "gfx" / (std::string(theme) + ".bmp"));
    ASSERT_TRUE(check.usable) << check.reason;
    // ADD_FAILURE does not stop the test, so every finding of a theme is listed in one run.
    for (const ThemeFinding& f : check.findings) ADD_FAILURE() << f.text;
  }
}

}  // namespace
}  // namespace poprange
