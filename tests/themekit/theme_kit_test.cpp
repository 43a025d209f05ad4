// The theme kit: the region table against the cut, the template, the
// checker's verdicts and the two command-line modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/kit_command.hpp"
#include "game/context.hpp"
#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/headless/headless_platform.hpp"
#include "startup/startup.hpp"
#include "support/child_process.hpp"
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

// The template as it is written has one fault: the label plates of the
// small pictures painted on transparent ground, which the artist must paint
// over (T3 to T8).
void ExpectOnlyItsOwnPlates(const ThemeCheck& check) {
  ASSERT_EQ(check.findings.size(), 6u);
  for (std::size_t i = 0; i < check.findings.size(); ++i) {
    const ThemeFinding& f = check.findings[i];
    EXPECT_EQ(f.kind, FindingKind::templatePlate) << f.text;
    ASSERT_NE(f.region, nullptr);
    EXPECT_EQ(f.region->array, SheetArray::tileBank);
    EXPECT_EQ(f.region->slot, static_cast<int>(i) + 3);
    EXPECT_EQ(f.pixels, kTemplatePlate.w * kTemplatePlate.h);
  }
}

TEST(ThemeTemplate, IsUsableWarnsOnlyOfItsPlatesAndOutlinesEveryRegion) {
  const ThemeCheck check = CheckThemeBytes(TemplateFile());
  ASSERT_TRUE(check.usable) << check.reason;
  ExpectOnlyItsOwnPlates(check);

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
  ExpectOnlyItsOwnPlates(check);
  // The same indices, so colour 0 is still the transparent one.
  Display display;
  auto image = std::make_unique<ScreenImage>();
  ASSERT_TRUE(LoadSheetBytes(display, *image, file, 0, 0).usable);
  const std::vector<uint8_t> px = TemplatePixels();
  EXPECT_TRUE(std::equal(px.begin(), px.end(), image->Bytes() + kScreenPixelOffset));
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
  std::vector<uint8_t> holed = testing::TestSheetPixels();
  holed[5 * 320 + 38] = 0;  // in ground tile 1
  WriteAll(dir / "warned.bmp", EncodeBmp(320, 200, holed, testing::TestSheetPalette()));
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
    const char* findings = "";  // the lines before it
  } cases[] = {
      {"good.bmp", 0, "usable"},
      {"warned.bmp", 1, "usable", "tileBank slot 1: 1 transparent pixel (the ground shows colour 0 through them)\n"},
      {"deep.bmp", 2,
       "not usable: the file is a 24-bit picture: the game needs palette colours.\n"
       "To make a copy with 256 colours:\n"
       "convert IN.bmp -alpha off -colors 256 -compress none BMP3:OUT.bmp\n"
       "then see that colour 0 is the one meant to be transparent."},
      // Plain pixels read as run-length codes.
      {"rle.bmp", 2, "not usable: the file has a run in the space above its top row."},
      {"cut.bmp", 2, "not usable: the file is shorter than its header says."},
      {"text.bmp", 2, "not usable: the file is not a BMP or PNG picture."},
      {"empty.bmp", 2, "not usable: the file is empty, and the game takes it for a missing sheet."},
      {"none.bmp", 2, "not usable: the file does not exist."},
      {"folder.bmp", 2, "not usable: the file is not a plain file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.checkTheme = (dir / c.file).string();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    EXPECT_EQ(Capture(out), c.findings + (dir / c.file).string() + ": " + c.verdict + "\n");
    std::fclose(out);
  }
  EXPECT_EQ(RunThemeKit(Options{}), std::nullopt) << "neither mode asked for";
  Options unwritable;
  unwritable.makeTemplate = (dir / "no" / "such" / "t.bmp").string();
  EXPECT_EQ(RunThemeKit(unwritable), 2);  // the message goes to standard error
  EXPECT_FALSE(std::filesystem::exists(unwritable.makeTemplate));
}

TEST(ThemeKitCommand, TheProgramWritesAndChecksATemplateWithoutStartingAGame) {
  const auto dir = ScratchDir("theme_kit_program");
  const std::filesystem::path t = dir / "t.bmp";
  // No --headless and no display: a game could not even open its window.
  const testing::ChildEnd run = testing::RunToEnd(
      {POPRANGE_EXE, "--make-template", "t.bmp", "--check-theme", "t.bmp"},
      {.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "no-such-driver"}}, .dir = dir.string()});
  // Usable, with the plates the artist is to paint over.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.out.find("tileBank slot 6: the template's label plate is still there"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("t.bmp: usable"), std::string::npos) << run.out;
  EXPECT_EQ(ReadAll(t), TemplateFile());
}

}  // namespace
}  // namespace poprange
