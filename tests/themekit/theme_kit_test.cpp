// The theme kit: the region table against the cut, the template and the
// checker's verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/context.hpp"
#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/headless/headless_platform.hpp"
#include "startup/startup.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

using testing::CommandResult;
using testing::Quoted;
using testing::ReadAll;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TemplateFile;
using testing::WriteAll;

// Where CutSheet put a region's picture: its bank and the slot's word offset.
const uint8_t* CutPicture(const Context& ctx, const SheetRegion& r) {
  const int s = r.slot;
  switch (r.array) {
    case SheetArray::tileBank:
      return ctx.tileBank.Bytes() + 2 * 514 * s;
    case SheetArray::targetBank:
      return ctx.targetBank.Bytes() + 2 * 514 * s;
    case SheetArray::sparkBank:
      return ctx.sparkBank.Bytes() + 2 * 15 * s;
    case SheetArray::shellBank:
      return ctx.shellBank.Bytes() + 2 * 65 * s;
    case SheetArray::digitBank:
      return ctx.digitBank.Bytes() + 2 * 34 * s;
    case SheetArray::ammoPanel:
      return ctx.ammoPanel.Bytes();
    case SheetArray::scorePanel:
      return ctx.scorePanel.Bytes();
  }
  return nullptr;
}

TEST(SheetRegions, EachRegionIsWhatCutSheetTakes) {
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  // Every sheet pixel different from its neighbours, so a region one pixel
  // off shows.
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x)
      ctx->offScreen.Bytes()[4 + y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 13 + 1);
  CutSheet(*ctx);
  for (const SheetRegion& r : SheetRegions()) {
    SCOPED_TRACE(RegionName(r));
    const uint8_t* pic = CutPicture(*ctx, r);
    ASSERT_EQ(pic[0] | pic[1] << 8, r.rect.w * 8);
    ASSERT_EQ(pic[2] | pic[3] << 8, r.rect.h);
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x)
        ASSERT_EQ(pic[4 + y * r.rect.w + x], ctx->offScreen.Bytes()[4 + (r.rect.y + y) * 320 + r.rect.x + x])
            << x << ", " << y;
  }
}

// The template as it is written has two faults, both the artist's to paint
// over: the label plates of its 32 x 32 pictures, and its outline where it
// is a picture's own row or column along the sheet's edges.
void ExpectOnlyItsOwnMarks(const ThemeCheck& check) {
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

TEST(ThemeTemplate, IsUsableWarnsOnlyOfItsMarksAndOutlinesEveryRegion) {
  const ThemeCheck check = CheckThemeBytes(TemplateFile());
  ASSERT_TRUE(check.usable) << check.reason;
  ExpectOnlyItsOwnMarks(check);

  const std::vector<uint8_t> px = TemplatePixels();
  for (const SheetRegion& r : SheetRegions()) {
    SCOPED_TRACE(RegionName(r));
    // One pixel outside the region, but inside along the sheet's own edges.
    const int left = std::max(r.rect.x - 1, 0), top = std::max(r.rect.y - 1, 0);
    const int right = std::min(r.rect.x + r.rect.w, kSheetWidth - 1);
    const int bottom = std::min(r.rect.y + r.rect.h, kSheetHeight - 1);
    const SheetRect o = {left, top, right - left + 1, bottom - top + 1};
    for (int y = o.y; y < o.y + o.h; ++y)
      for (int x = o.x; x < o.x + o.w; ++x) {
        if (x != o.x && x != o.x + o.w - 1 && y != o.y && y != o.y + o.h - 1) continue;
        EXPECT_NE(px[static_cast<std::size_t>(y * kSheetWidth + x)], 0) << "outline gap at " << x << ", " << y;
        // An outline drawn outside its region must lie in a gap, or it
        // would be painted into a neighbour's picture.
        if (r.rect.Contains(x, y)) continue;
        for (const SheetRegion& other : SheetRegions())
          EXPECT_FALSE(other.rect.Contains(x, y)) << "outline inside " << RegionName(other);
      }
  }
  EXPECT_NE(px[kSwatchY * kSheetWidth + kSwatchX], 0);
}

TEST(ThemeTemplate, SurvivesImageMagick) {
  if (!testing::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("theme_kit_imagemagick");
  WriteAll(dir / "t.bmp", TemplateFile());
  const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert t.bmp -compress none BMP3:out.bmp");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> file = ReadAll(dir / "out.bmp");
  const ThemeCheck check = CheckThemeBytes(file);
  ASSERT_TRUE(check.usable) << check.reason;
  ExpectOnlyItsOwnMarks(check);
  // The same indices, so colour 0 is still the transparent one.
  Display display;
  auto image = std::make_unique<ScreenImage>();
  ASSERT_TRUE(LoadSheetBytes(display, *image, file, 0, 0).usable);
  const std::vector<uint8_t> px = TemplatePixels();
  EXPECT_TRUE(std::equal(px.begin(), px.end(), image->Bytes() + kScreenPixelOffset));
}

}  // namespace
}  // namespace poprange
