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

using testing::ExpectOnlyItsOwnMarks;
using testing::ReadAll;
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

}  // namespace
}  // namespace poprange
