// Sheets made as artists make them, with Pillow and ImageMagick from a
// theme painted on the template: the checker judges them by what a player
// would see, whatever order their palettes are in, and --convert-sheet
// gives back the sheet as painted. The template survives ImageMagick, and
// the sheets Pillow made that played wrong are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "graphics/sheet_loader.hpp"
#include "startup/test_sheet.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::ExpectOnlyItsOwnMarks;
using testing::Quoted;
using testing::ReadAll;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TemplateFile;
using testing::WriteAll;

// "plate T3", "edge T0", "holes T1", "transparent", "text", "reordered", ...
std::string Described(const ThemeFinding& f) {
  static const char* const kNames[] = {"size", "empty", "outline", "holes",       "off-centre", "swatch 0", "solid",
                                       "past", "plate", "edge",    "transparent", "text",       "reordered"};
  std::string text = kNames[static_cast<int>(f.kind)];
  if (f.region) text += " " + RegionLabel(*f.region);
  return text;
}

std::vector<std::string> Described(const ThemeCheck& check) {
  std::vector<std::string> found;
  for (const ThemeFinding& f : check.findings) found.push_back(Described(f));
  std::sort(found.begin(), found.end());
  return found;
}

class ArtistSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
    if (!testing::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    testing::PaintSample(dir);
    // As the artist would run it: a palette PNG, and the refusal's old
    // advice for a painting saved in true colour.
    const testing::CommandResult run = testing::RunCommand(
        "cd " + testing::Quoted(dir) +
        " && convert painted.bmp PNG8:p8.png && convert MINE.bmp -alpha off -colors 256 -compress none BMP3:M2.bmp");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  // One folder a test: ctest runs them side by side.
  const fs::path dir = testing::ScratchDir(std::string("artist_sheets_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(ArtistSheets, AreJudgedByWhatThePlayerSees) {
  std::vector<std::string> solid;
  for (const SheetRegion& r : SheetRegions())
    if (r.array == SheetArray::targetBank || (r.array == SheetArray::tileBank && r.slot >= 3))
      solid.push_back("solid " + RegionLabel(r));
  const struct {
    const char* file;
    std::vector<std::string> found;  // all of them, or some of them where the tool chose
    bool all = true;
  } cases[] = {
      {"painted.bmp", {}},
      // Left as the template has them, seen in play whatever the indices.
      {"lazy.bmp", {"edge T3", "edge T4", "edge T5", "plate T3", "plate T4", "plate T5"}},
      {"M2.bmp", {"edge T3", "edge T4", "edge T5", "plate T3", "plate T4", "plate T5", "reordered", "text"}},
      {"edges.bmp", {"edge T0", "edge T1", "edge T2"}},
      {"dark.bmp", {"text"}},
      // The colour around every picture moved off entry 0.
      {"reversed.png",
       [&] {
         std::vector<std::string> v = solid;
         v.insert(v.end(), {"reordered", "text", "transparent"});
         std::sort(v.begin(), v.end());
         return v;
       }()},
      {"p8.png", {"reordered", "solid G0", "solid T3", "solid T6", "transparent"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ThemeCheck check = CheckThemeFile(dir / c.file);
    ASSERT_TRUE(check.usable) << check.reason;
    // The program's verdict: 0 with no finding, 1 with findings.
    const testing::CommandResult run =
        testing::RunCommand(std::string(POPRANGE_EXE) + " --check-theme " + testing::Quoted(dir / c.file));
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), c.found.empty() ? 0 : 1) << run.output;
    const std::vector<std::string> found = Described(check);
    if (c.all) {
      EXPECT_EQ(found, c.found);
    } else {
      for (const std::string& f : c.found) EXPECT_NE(std::find(found.begin(), found.end(), f), found.end()) << f;
    }
  }
}

TEST_F(ArtistSheets, PaletteFindingsSayWhatThePlayerSeesAndTheMend) {
  const std::vector<std::string> reversed = CheckLines(CheckThemeFile(dir / "reversed.png"), "R.png");
  const std::vector<std::string> palette(reversed.end() - 4, reversed.end() - 1);
  const std::vector<std::string> expected = {
      "palette: the pictures over the ground are surrounded by entry 255, (0, 0, 0), but the game leaves out entry "
      "0, (235, 235, 235) (players see boxes of (0, 0, 0) around the targets, decorations and crosshair; put that "
      "colour on entry 0, as --convert-sheet does)",
      "swatch (166, 75) is colour 240, (255, 239, 121), on text's ground of entry 0, (235, 235, 235) (players can "
      "hardly read the loading countdown and the table of best scores; make it bright)",
      "palette: 13 of the template's colours are at another entry, as when a tool re-orders them: entry 0, which the "
      "game never draws, holds (235, 235, 235), and entry 15, the \"Loading.....\" line's colour, holds (85, 85, 85) "
      "(--convert-sheet puts every colour back on the template's entry)",
  };
  EXPECT_EQ(palette, expected);
}

TEST_F(ArtistSheets, ConvertingGivesBackTheSheetAsPainted) {
  const struct {
    const char* from;
    const char* painted;
  } cases[] = {
      {"p8.png", "painted.bmp"}, {"reversed.png", "painted.bmp"}, {"rgba.png", "painted.bmp"},
      {"M2.bmp", "lazy.bmp"},    {"MINE.bmp", "lazy.bmp"},        {"painted.bmp", "painted.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const ConvertedSheet converted = ConvertSheetBytes(testing::ReadAll(dir / c.from));
    ASSERT_TRUE(converted.usable) << converted.reason;
    const DecodedSheet painted = DecodeSheet(testing::ReadAll(dir / c.painted));
    ASSERT_TRUE(painted.usable);
    EXPECT_TRUE(converted.pixels == painted.pixels);
    for (std::size_t k = 0; k < 256; ++k) {
      const SheetColour& want = painted.palette[k];
      const uint8_t* got = &converted.palette[3 * k];
      // Entries no pixel uses may differ.
      if (std::find(painted.pixels.begin(), painted.pixels.end(), k) == painted.pixels.end()) continue;
      EXPECT_TRUE(got[0] == want.r && got[1] == want.g && got[2] == want.b) << "entry " << k;
    }
  }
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

// The two sheets from the issue that played wrong with no finding, made as
// the artist made them: a shipped theme quantized to 16 colours by Pillow,
// and a sheet given a short palette with Pillow's putpalette.
TEST(ThemeCheck, SheetsPillowMadeThatPlayWrongAreReported) {
  if (!testing::HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  const auto dir = testing::ScratchDir("theme_check_pillow");
  testing::WriteTestSheet(dir, "TEST");
  const std::filesystem::path range = std::filesystem::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp";
  const testing::CommandResult run =
      testing::RunCommand(std::string(testing::kSystemPython) +
                          " -c \"import sys; from PIL import Image; "
                          "Image.open(sys.argv[1]).convert('RGB').quantize(16).save(sys.argv[2]); "
                          "im = Image.open(sys.argv[3]); im.putpalette(im.getpalette()[:48]); im.save(sys.argv[4])\" " +
                          testing::Quoted(range) + " " + testing::Quoted(dir / "quantized.bmp") + " " +
                          testing::Quoted(dir / "gfx" / "TEST.bmp") + " " + testing::Quoted(dir / "short.bmp"));
  ASSERT_EQ(run.status, 0) << run.output;

  const ThemeCheck quantized = CheckThemeFile(dir / "quantized.bmp");
  ASSERT_TRUE(quantized.usable) << quantized.reason;
  // Colour 0 went to a colour of the picture, so black surrounds no target.
  for (int slot = 0; slot <= 8; ++slot) {
    SCOPED_TRACE("targetBank slot " + std::to_string(slot));
    EXPECT_TRUE(std::any_of(quantized.findings.begin(), quantized.findings.end(), [&](const ThemeFinding& f) {
      return f.kind == FindingKind::noTransparent && f.region->array == SheetArray::targetBank &&
             f.region->slot == slot;
    }));
  }

  const ThemeCheck shortPalette = CheckThemeFile(dir / "short.bmp");
  ASSERT_TRUE(shortPalette.usable) << shortPalette.reason;
  // The test sheet paints every region past colour 15; all but the unused
  // spark are drawn.
  const auto past = std::count_if(shortPalette.findings.begin(), shortPalette.findings.end(),
                                  [](const ThemeFinding& f) { return f.kind == FindingKind::pastPalette; });
  EXPECT_EQ(past, kRegionCount - 1);
}

}  // namespace
}  // namespace poprange
