// Palette PNG sheets load as the BMP of the same picture does; PNGs of any
// other kind, and damaged or cut ones, are refused untouched.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>

#include "graphics/png_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"

namespace poprange {
namespace {

using testing::PatternPicture;
using testing::Picture;
using testing::PngLayout;

// Each load gets a display and image of its own, painted beforehand with kUntouched bytes and a
// palette of 63, 0, 63, so that whatever the loader leaves alone can be recognised. Good files are
// judged against a BMP of the same picture: both loads must end with identical image bytes and
// palettes. ExpectRefusedUntouched checks the other side, the reason together with the unchanged
// paint, and so works only on what Load returns. The last tests cut or patch the encoder's bytes
// at offsets fixed by the PNG format.
constexpr uint8_t kUntouched = 0xEE;

// Owns its display and image through pointers, so it can be returned cheaply and two results can
// be held side by side for comparison.
struct Loaded {
  SheetReport report;
  std::unique_ptr<Display> display = std::make_unique<Display>();
  std::unique_ptr<ScreenImage> target = std::make_unique<ScreenImage>();
};

Loaded Load(const std::vector<uint8_t>& file) {
  Loaded l;
  std::memset(l.target->Bytes(), kUntouched, ScreenImage::ByteSize());
  // Gives all 256 entries one known colour, so an entry the loader skips stays at 63, 0, 63 and
  // shows up in either comparison.
  for (int k = 0; k < 256; ++k) l.display->SetPaletteEntry(k, 63, 0, 63);
  l.report = LoadSheetBytes(*l.display, *l.target, file, 0, 0);
  return l;
}

bool SamePalette(const Palette& a, const Palette& b) {
  // Goes through every entry, including those a short sheet palette does not define, so the PNG
  // and BMP loads must treat those alike too.
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].r != b[k].r || a[k].g != b[k].g || a[k].b != b[k].b) return false;
  return true;
}

// The layout's bitDepth is not taken from the table: the test overwrites it with bits. Since
// colours comes last and has a default, only the short-palette case spells it out.
struct GoodCase {
  const char* what;
  int width, rows, bits;
  PngLayout layout;
  std::size_t colours = 256;  // the PLTE chunk's entries
};

// GoogleTest finds this by overload and prints the description in failures instead of the struct's
// raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.what; }

class GoodPng : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPng, LoadsAsTheBmpOfTheSamePicture) {
  const GoodCase& c = GetParam();
  Picture p =
      c.bits < 8 ? testing::Fewer(PatternPicture(c.width, c.rows, 11), c.bits) : PatternPicture(c.width, c.rows, 11);
  // The min keeps this from ever growing a palette: a 2-colour one stays at 2 although colours is
  // 256, while the short case goes from 256 to 7. The pixels are not changed, so there some
  // indices point past the palette.
  p.palette.resize(std::min(p.palette.size(), c.colours));
  PngLayout layout = c.layout;
  layout.bitDepth = c.bits;
  const std::vector<uint8_t> png = testing::EncodePng(p, layout);
  // EncodePng reports a libpng failure as an empty vector; stopping here keeps that from looking
  // like a loader fault.
  ASSERT_FALSE(png.empty());

  const Loaded fromPng = Load(png);
  ASSERT_TRUE(fromPng.report.usable) << fromPng.report.reason;
  EXPECT_EQ(fromPng.report.width, c.width);
  EXPECT_EQ(fromPng.report.height, c.rows);
  EXPECT_EQ(fromPng.report.bitsPerPixel, c.bits);
  // Counts the palette's entries, not the colours that appear in the pixels: 7 for the short
  // palette.
  EXPECT_EQ(fromPng.report.coloursUsed, static_cast<int>(p.palette.size()));
  const Loaded fromBmp = Load(testing::EncodeBmp(p));
  ASSERT_TRUE(fromBmp.report.usable) << fromBmp.report.reason;
  // Compares the whole image, not just the picture's area, so for the 1 x 1 case it also proves
  // that both loads leave the same bytes untouched around the pixel.
  EXPECT_EQ(0, std::memcmp(fromPng.target->Bytes(), fromBmp.target->Bytes(), ScreenImage::ByteSize()));
  EXPECT_TRUE(SamePalette(fromPng.display->palette, fromBmp.display->palette));
}

// Test names may hold only letters, digits and underscores, so the cases are named by index; the
// descriptions, with their spaces and commas, appear through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Depths, GoodPng,
    ::testing::Values(GoodCase{"8 bits, a sheet", 320, 200, 8, {}}, GoodCase{"4 bits, odd width", 125, 30, 4, {}},
                      GoodCase{"2 bits, odd width", 127, 9, 2, {}}, GoodCase{"1 bit, odd width", 33, 20, 1, {}},
                      GoodCase{"interlaced", 320, 200, 8, {.interlaced = true}},
                      GoodCase{"interlaced, 1 bit", 37, 11, 1, {.interlaced = true}},
                      // Pictures whose last passes hold nothing: the last row comes earlier.
                      GoodCase{"interlaced, one pixel", 1, 1, 8, {.interlaced = true}},
                      GoodCase{"interlaced, one row", 9, 1, 8, {.interlaced = true}},
                      GoodCase{"interlaced, one column", 1, 9, 8, {.interlaced = true}},
                      GoodCase{"interlaced, 2 x 2", 2, 2, 8, {.interlaced = true}},
                      GoodCase{"interlaced, 5 x 4", 5, 4, 8, {.interlaced = true}},
                      GoodCase{"a transparency chunk changes nothing", 64, 8, 8, {.transparency = {0, 255, 128}}},
                      GoodCase{"a short palette; pixels past it show black", 64, 8, 8, {}, 7},
                      GoodCase{"larger than a sheet", 400, 300, 8, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

void ExpectRefusedUntouched(const Loaded& l, const std::string& reason) {
  EXPECT_FALSE(l.report.usable);
  EXPECT_EQ(l.report.reason, reason);
  const uint8_t* b = l.target->Bytes();
  EXPECT_TRUE(std::all_of(b, b + ScreenImage::ByteSize(), [](uint8_t v) { return v == kUntouched; }));
  const Palette& p = l.display->palette;
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](Rgb6 c) { return c.r == 63 && c.g == 0 && c.b == 63; }));
}

TEST(PngSheet, PicturesWithoutAPaletteAreRefusedWithHowToConvertThem) {
  const struct {
    // Serves as the trace label and also as the wording passed to PaletteNeeded, so it has to
    // match the loader's phrase to the letter.
    const char* what;
    // The depth is per channel, while the phrases count whole pixels: RGB at 16 is 3 * 16 = 48
    // bits, grey with alpha at 8 is 2 * 8 = 16.
    int colourType, depth;
  } cases[] = {
      {"a 24-bit picture", PNG_COLOR_TYPE_RGB, 8},
      {"a 32-bit picture", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"a 48-bit picture", PNG_COLOR_TYPE_RGB, 16},
      {"a grey picture of 8 bits a pixel", PNG_COLOR_TYPE_GRAY, 8},
      {"a grey picture of 16 bits a pixel", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> png =
        testing::EncodePng(PatternPicture(20, 10), {.bitDepth = c.depth, .colourType = c.colourType});
    ASSERT_FALSE(png.empty());
    ExpectRefusedUntouched(Load(png), sheet_reason::PaletteNeeded(c.what, ".png"));
  }
}

TEST(PngSheet, EveryCutOfAPngIsRefusedUntouchedUntilItsRowsAreIn) {
  // 13 pixels of 4 bits are 52 bits, so each row takes 7 bytes with half of the last one unused.
  const std::vector<uint8_t> whole = testing::EncodePng(testing::Fewer(PatternPicture(13, 5), 4), {.bitDepth = 4});
  const Loaded all = Load(whole);
  ASSERT_TRUE(all.report.usable);
  // Reading stops at the last row: the checksums after it (the data's 4
  // bytes and the chunk's 4) and the end chunk say nothing of the picture.
  const std::size_t rowsIn = whole.size() - 12 - 8;
  // Starts at 8, the length of the PNG signature, so every cut is still recognisable as a PNG.
  for (std::size_t n = 8; n < whole.size(); ++n) {
    SCOPED_TRACE("first " + std::to_string(n) + " bytes");
    // A buffer of exactly n bytes, so a sanitizer sees any read past it.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const Loaded l = Load(cut);
    if (n >= rowsIn) {
      ASSERT_TRUE(l.report.usable) << l.report.reason;
      EXPECT_EQ(0, std::memcmp(l.target->Bytes(), all.target->Bytes(), ScreenImage::ByteSize()));
      continue;
    }
    ASSERT_FALSE(l.report.usable);
    // Passing the report's own reason makes that comparison hold by itself: the wording depends on
    // where the cut falls, so only the untouched paint and, below, a non-empty reason are checked.
    ExpectRefusedUntouched(l, l.report.reason);
    EXPECT_FALSE(l.report.reason.empty());
  }
}

// Rewrites the header chunk's width and height, with its checksum.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    // The signature takes 8 bytes and the chunk's length and type 4 each, which puts the width at
    // 16 and the height at 20, high byte first: 5000 is 0x1388 and is stored as 00 00 13 88.
    png[16 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12. It is stored right after them, at 12 + 17 = 29. Without this step the file would be
  // refused as damaged before its size mattered.
  const uLong crc = crc32(0L, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST(PngSheet, DamagedAndHugePngsAreRefused) {
  const std::vector<uint8_t> good = testing::EncodePng(PatternPicture(20, 10));
  std::vector<uint8_t> bitFlip = good;
  bitFlip[40] ^= 0x10;  // inside the palette: its checksum no longer holds
  const Loaded damaged = Load(bitFlip);
  EXPECT_FALSE(damaged.report.usable);
  // rfind with position 0 tests for a prefix only, so the detail inside the brackets is left open.
  EXPECT_EQ(damaged.report.reason.rfind("is a damaged PNG picture (", 0), 0u) << damaged.report.reason;
  ExpectRefusedUntouched(Load(WithSize(good, 5000, 5000)), "is 5000 x 5000 pixels, too large to be a sheet.");
  // Taller than the pixels it has.
  const Loaded tall = Load(WithSize(good, 20, 11));
  EXPECT_FALSE(tall.report.usable);
  ExpectRefusedUntouched(tall, tall.report.reason);
}

}  // namespace
}  // namespace poprange
