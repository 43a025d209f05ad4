// A shipped theme saved as RLE8 (by the test's writer and by ImageMagick)
// and as a palette PNG plays the same game as the BMP it came from, frame
// for frame: the same seed and script give the same trace (every frame's
// state and screen checksums), the same last picture and the same table.
// No shipped theme fits in 16 colours, so the 4-bit forms are held to the
// 8-bit BMP of the theme folded to 16.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/png_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "system/replay/replay_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::BmpLayout;
using testing::Picture;

Picture ShippedSheet(const std::string& theme) {
  const DecodedSheet sheet = DecodeSheet(testing::ReadAll(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / (theme + ".bmp")));
  EXPECT_TRUE(sheet.usable) << sheet.reason;
  Picture p;
  p.width = sheet.width;
  p.rows = sheet.height;
  p.pixels = sheet.pixels;
  for (const SheetColour& c : sheet.palette) p.palette.push_back({c.r, c.g, c.b});
  return p;
}

// Index 0 stays transparent, the others share 15 colours: the game plays
// the same whatever the colours, so long as no pixel turns transparent.
Picture FoldedTo16(Picture p) {
  for (uint8_t& v : p.pixels)
    if (v != 0) v = static_cast<uint8_t>(1 + (v - 1) % 15);
  p.palette.resize(16);
  return p;
}

BmpLayout Bits(uint16_t bits, uint32_t compression) {
  BmpLayout l;
  l.bitsPerPixel = bits;
  l.compression = compression;
  return l;
}

struct Played {
  std::string trace, table;
  uint32_t picture = 0;
  uint64_t frames = 0;
};

// One golden game on the sheet file, under the theme's own name.
Played Play(const std::string& theme, const std::string& file, const std::vector<uint8_t>& bytes,
            const std::string& label) {
  const fs::path dir = testing::ScratchDir("sheet_formats_" + theme + "_" + label);
  fs::create_directories(dir / "gfx");
  testing::WriteAll(dir / "gfx" / file, bytes);
  const std::string script = testing::ReadText(testing::GoldenDir() / "busy.txt");
  const replaytest::GameRun run = replaytest::PlayScript(dir, theme, script, (dir / "trace.jsonl").string());
  EXPECT_EQ(run.status, 0) << label;
  Played p;
  p.trace = testing::ReadText(dir / "trace.jsonl");
  p.table = testing::ReadText(dir / "high" / (theme + ".dat"));
  p.picture = run.PictureCrc();
  p.frames = run.platform->FramesShown();
  return p;
}

void ExpectSameGame(const Played& a, const Played& b) {
  EXPECT_GT(a.frames, 2000u);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.picture, b.picture) << "the last picture";
  EXPECT_EQ(a.table, b.table);
  // Line by line, to name the first frame that differs.
  const auto one = replaytest::Crc(a.trace), other = replaytest::Crc(b.trace);
  if (one == other) return;
  std::istringstream x(a.trace), y(b.trace);
  std::string lx, ly;
  for (int line = 0; std::getline(x, lx) && std::getline(y, ly); ++line) ASSERT_EQ(lx, ly) << "trace line " << line;
  ADD_FAILURE() << "the traces differ in length";
}

class ShippedTheme : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedTheme, PlaysTheSameGameFromEveryForm) {
  const std::string theme = GetParam();
  const Picture sheet = ShippedSheet(theme);
  const Played bmp =
      Play(theme, theme + ".bmp", testing::ReadAll(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / (theme + ".bmp")), "bmp");
  {
    SCOPED_TRACE("RLE8");
    ExpectSameGame(bmp, Play(theme, theme + ".bmp", testing::EncodeBmp(sheet, Bits(8, 1)), "rle8"));
  }
  {
    SCOPED_TRACE("PNG, the only sheet of the theme");
    ExpectSameGame(bmp, Play(theme, theme + ".png", testing::EncodePng(sheet), "png"));
  }

  const Picture folded = FoldedTo16(sheet);
  const Played bmp16 = Play(theme, theme + ".bmp", testing::EncodeBmp(folded), "bmp16");
  const struct {
    const char* what;
    std::function<std::vector<uint8_t>()> encode;
    const char* file;
    const char* label;
  } small[] = {
      {"4 bits", [&] { return testing::EncodeBmp(folded, Bits(4, 0)); }, ".bmp", "bits4"},
      {"RLE4", [&] { return testing::EncodeBmp(folded, Bits(4, 2)); }, ".bmp", "rle4"},
      {"4-bit PNG", [&] { return testing::EncodePng(folded, {.bitDepth = 4}); }, ".png", "png4"},
  };
  for (const auto& s : small) {
    SCOPED_TRACE(s.what);
    ExpectSameGame(bmp16, Play(theme, theme + s.file, s.encode(), s.label));
  }
}

TEST_P(ShippedTheme, PlaysTheSameGameFromImageMagicksRle8) {
  if (!testing::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const std::string theme = GetParam();
  const fs::path shipped = fs::path(POPRANGE_SOURCE_DIR) / "gfx" / (theme + ".bmp");
  const fs::path dir = testing::ScratchDir("sheet_formats_" + theme + "_imagemagick");
  // What convert writes left to itself: RLE8, keeping every index.
  const auto run =
      testing::RunCommand("convert " + testing::Quoted(shipped) + " BMP3:" + testing::Quoted(dir / "c.bmp"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> converted = testing::ReadAll(dir / "c.bmp");
  ASSERT_GT(converted.size(), 34u);
  EXPECT_EQ(converted[30], 1) << "convert wrote no RLE8";
  // Folders of its own: the other test plays its BMP at the same time.
  ExpectSameGame(Play(theme, theme + ".bmp", testing::ReadAll(shipped), "bmp_beside_convert"),
                 Play(theme, theme + ".bmp", converted, "convert"));
}

INSTANTIATE_TEST_SUITE_P(Themes, ShippedTheme, ::testing::Values("RANGE", "NIGHT", "WINTER"));

}  // namespace
}  // namespace poprange
