// The theme kit: the region table against the cut, the template, the
// checker's findings and verdicts, and the two command-line modes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kit_command.hpp"
#include "game/context.hpp"
#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/headless/headless_platform.hpp"
#include "startup/startup.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange {
namespace {

using testing::CommandResult;
using testing::Quoted;
using testing::ReadAll;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteAll;

std::vector<uint8_t> TemplateFile() {
  const std::vector<uint8_t> px = TemplatePixels();
  return EncodeBmp(kSheetWidth, kSheetHeight, px, TemplatePalette());
}

uint8_t& Pixel(std::vector<uint8_t>& px, int x, int y) { return px[static_cast<std::size_t>(y * kSheetWidth + x)]; }

const SheetRegion& Region(SheetArray array, int slot) {
  for (const SheetRegion& r : SheetRegions())
    if (r.array == array && r.slot == slot) return r;
  throw std::logic_error("no such region");
}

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

TEST(ThemeTemplate, IsUsableWithoutWarningsAndOutlinesEveryRegion) {
  const ThemeCheck check = CheckThemeBytes(TemplateFile());
  ASSERT_TRUE(check.usable) << check.reason;
  for (const ThemeFinding& f : check.findings) ADD_FAILURE() << f.text;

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
  const CommandResult version = RunCommand("convert -version");
  if (version.status != 0 || version.output.find("ImageMagick") == std::string::npos)
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("theme_kit_imagemagick");
  WriteAll(dir / "t.bmp", TemplateFile());
  // Left to itself convert packs 256 colours as RLE8, which the game refuses.
  const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert t.bmp -compress none BMP3:out.bmp");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> file = ReadAll(dir / "out.bmp");
  const ThemeCheck check = CheckThemeBytes(file);
  ASSERT_TRUE(check.usable) << check.reason;
  EXPECT_TRUE(check.findings.empty());
  // The same indices, so colour 0 is still the transparent one.
  Display display;
  auto image = std::make_unique<ScreenImage>();
  ASSERT_TRUE(LoadSheetBytes(display, *image, file, 0, 0).usable);
  const std::vector<uint8_t> px = TemplatePixels();
  EXPECT_TRUE(std::equal(px.begin(), px.end(), image->Bytes() + kScreenPixelOffset));
}

struct Expected {
  FindingKind kind;
  SheetArray array;  // ignored for the sheet size and the swatch
  int slot;
  int pixels;
};

TEST(ThemeCheck, FindsEachFaultWhereItIs) {
  using K = FindingKind;
  using A = SheetArray;
  auto clear = [](std::vector<uint8_t>& px, const SheetRegion& r) {
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x) Pixel(px, r.rect.x + x, r.rect.y + y) = 0;
  };
  // A crosshair of one filled box, corners relative to the tile.
  auto crosshair = [&](int slot, int x1, int y1, int x2, int y2) {
    return [=](std::vector<uint8_t>& px) {
      const SheetRegion& r = Region(A::tileBank, slot);
      clear(px, r);
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Pixel(px, r.rect.x + x, r.rect.y + y) = 9;
    };
  };
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> fault;
    std::vector<Expected> found;
  } cases[] = {
      {"the test sheet as it is", [](std::vector<uint8_t>&) {}, {}},
      {"an empty target frame",
       [&](auto& px) { clear(px, Region(A::targetBank, 3)); },
       {{K::empty, A::targetBank, 3, 0}}},
      {"an empty digit and an empty panel",
       [&](auto& px) {
         clear(px, Region(A::digitBank, 4));
         clear(px, Region(A::scorePanel, -1));
       },
       {{K::empty, A::scorePanel, -1, 0}, {K::empty, A::digitBank, 4, 0}}},
      {"the unused spark may be empty", [&](auto& px) { clear(px, Region(A::sparkBank, 7)); }, {}},
      {"a hit frame reaching past slot 0",
       [](auto& px) {
         // The test sheet's targets leave their border transparent.
         for (int x = 0; x < 14; ++x) Pixel(px, 6 * 33 + x, 33) = 7;
       },
       {{K::outsideHitShape, A::targetBank, 6, 14}}},
      {"a hole in a ground tile", [](auto& px) { Pixel(px, 33 + 5, 5) = 0; }, {{K::groundHoles, A::tileBank, 1, 1}}},
      {"the swatch at colour 0",
       [](auto& px) { Pixel(px, kSwatchX, kSwatchY) = 0; },
       {{K::swatchZero, A::tileBank, 0, 1}}},
      {"a crosshair in its tile's corner", crosshair(7, 0, 0, 9, 9), {{K::crosshairOffCentre, A::tileBank, 7, 100}}},
      {"a crosshair a pixel off is centred enough", crosshair(6, 3, 3, 31, 31), {}},
      {"a crosshair a pixel and a half off",
       crosshair(8, 4, 1, 31, 31),
       {{K::crosshairOffCentre, A::tileBank, 8, 868}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> px = testing::TestSheetPixels();
    c.fault(px);
    const ThemeCheck check = CheckThemeBytes(EncodeBmp(320, 200, px, testing::TestSheetPalette()));
    ASSERT_TRUE(check.usable) << check.reason;
    ASSERT_EQ(check.findings.size(), c.found.size());
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      const ThemeFinding& f = check.findings[i];
      const Expected& e = c.found[i];
      SCOPED_TRACE(f.text);
      EXPECT_EQ(f.kind, e.kind);
      EXPECT_EQ(f.pixels, e.pixels);
      if (e.kind == K::swatchZero) {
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
  std::vector<uint8_t> px = testing::TestSheetPixels();
  for (int y = 33; y <= 64; ++y)
    for (int x = 99; x <= 130; ++x) Pixel(px, x, y) = 0;  // targetBank slot 3
  for (int x = 0; x < 14; ++x) Pixel(px, 6 * 33 + x, 33) = 7;
  Pixel(px, kSwatchX, kSwatchY) = 0;
  const ThemeCheck check = CheckThemeBytes(EncodeBmp(320, 200, px, testing::TestSheetPalette()));
  const std::vector<std::string> expected = {
      "targetBank slot 3: empty (the target vanishes for two frames as it rises and two as it sinks)",
      "targetBank slot 6: 14 opaque pixels outside slot 0's outline (players see target where a shot misses)",
      "swatch (166, 75) is index 0 (all text will be invisible)",
      "RANGE.bmp: usable",
  };
  EXPECT_EQ(CheckLines(check, "RANGE.bmp"), expected);
}

TEST(ThemeCheck, ASheetOfAnotherSizeIsUsableWithAWarning) {
  // Larger: the game takes the top-left part, which here is the test sheet.
  const std::vector<uint8_t> sheet = testing::TestSheetPixels();
  std::vector<uint8_t> big(400 * 300, 5);
  for (int y = 0; y < 200; ++y) std::copy_n(sheet.begin() + y * 320, 320, big.begin() + y * 400);
  const ThemeCheck large = CheckThemeBytes(EncodeBmp(400, 300, big, testing::TestSheetPalette()));
  ASSERT_TRUE(large.usable);
  ASSERT_EQ(large.findings.size(), 1u);
  EXPECT_EQ(large.findings[0].text,
            "the picture is 400 x 300, not 320 x 200 (the game reads only its top-left 320 x 200)");

  // Narrower: the pictures beyond it are empty.
  std::vector<uint8_t> narrow(200 * 200);
  for (int y = 0; y < 200; ++y) std::copy_n(sheet.begin() + y * 320, 200, narrow.begin() + y * 200);
  const ThemeCheck small = CheckThemeBytes(EncodeBmp(200, 200, narrow, testing::TestSheetPalette()));
  ASSERT_TRUE(small.usable);
  EXPECT_EQ(small.findings.front().kind, FindingKind::sheetSize);
  EXPECT_EQ(small.findings.back().text,
            "digitBank slot 9: empty (that digit is missing from the score, the multiplier "
            "and the seconds left)");
}

std::string Capture(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(ThemeKitCommand, VerdictsAndExitStatus) {
  const auto dir = ScratchDir("theme_kit_verdicts");
  std::vector<uint8_t> good = EncodeBmp(320, 200, testing::TestSheetPixels(), testing::TestSheetPalette());
  std::vector<uint8_t> deep = good;
  deep[28] = 24;  // bits per pixel
  std::vector<uint8_t> rle = good;
  rle[30] = 1;  // compression
  std::vector<uint8_t> cut(good.begin(), good.begin() + 5000);
  WriteAll(dir / "good.bmp", good);
  WriteAll(dir / "deep.bmp", deep);
  WriteAll(dir / "rle.bmp", rle);
  WriteAll(dir / "cut.bmp", cut);
  WriteAll(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
  WriteAll(dir / "empty.bmp", {});
  std::filesystem::create_directories(dir / "folder.bmp");
  const struct {
    const char* file;
    int status;
    const char* verdict;
  } cases[] = {
      {"good.bmp", 0, "usable"},
      {"deep.bmp", 1, "not usable: the file is not an uncompressed picture with 256 colours."},
      {"rle.bmp", 1, "not usable: the file is not an uncompressed picture with 256 colours."},
      {"cut.bmp", 1, "not usable: the file is shorter than its header says."},
      {"text.bmp", 1, "not usable: the file is not a BMP picture."},
      {"empty.bmp", 1, "not usable: the file is empty, and the game takes it for a missing sheet."},
      {"none.bmp", 1, "not usable: the file does not exist."},
      {"folder.bmp", 1, "not usable: the file is not a plain file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.checkTheme = (dir / c.file).string();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    EXPECT_EQ(Capture(out), options.checkTheme + ": " + c.verdict + "\n");
    std::fclose(out);
  }
  EXPECT_EQ(RunThemeKit(Options{}), std::nullopt) << "neither mode asked for";
}

TEST(ThemeKitCommand, TheProgramWritesAndChecksATemplateWithoutStartingAGame) {
  const auto dir = ScratchDir("theme_kit_program");
  const std::filesystem::path t = dir / "t.bmp";
  // No --headless and no display: a game could not even open its window.
  const CommandResult run =
      RunCommand("cd " + Quoted(dir) + " && DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=no-such-driver " + POPRANGE_EXE +
                 " --make-template t.bmp --check-theme t.bmp");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("t.bmp: usable\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadAll(t), TemplateFile());
}

}  // namespace
}  // namespace poprange
