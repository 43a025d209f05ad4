/*
 * Holds the sheet loader to exact results: encoded pictures go through LoadSheetBytes or LoadSheet
 * into a screen image, and the pixels, palette entries and report are compared with what the
 * picture should give. The fixture first fills the target and the palette with known values, so
 * that a refused file can be shown to have changed neither. Good layouts run as parameterised
 * cases. Two tables then patch single fields of one 320 x 200 sheet, one for files that must be
 * refused, the other for files that must load as the reference reader ReadAsTheOldGame reads them.
 * A loop that loads more than one file into the same target has to call SetUp again after a
 * success, or the next check sees the earlier picture.
 */
#include "graphics/sheet_loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "machine/display.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using testing::BmpLayout;
using testing::Colour;
using testing::EncodeBmp;
using testing::PatternPicture;
using testing::Picture;

// ExpectShown relies on this filling both bytes of a header word, which then reads 0xEEEE.
constexpr uint8_t kUntouched = 0xEE;  // what the target holds before a load

// Fixture with one display and one target per test. The Expect helpers hold ASSERT macros, which
// end only the helper they stand in: after a failure there the test itself goes on.
class SheetLoaderTest : public ::testing::Test {
 protected:
  // Also called by hand inside tests, to start again between files. It fills the whole image,
  // header words included, so a stray write before the first pixel shows too.
  void SetUp() override {
    std::memset(target->Bytes(), kUntouched, ScreenImage::ByteSize());
    // A palette no file in these tests has, to see whether a load touched it.
    for (int k = 0; k < 256; ++k) display.SetPaletteEntry(k, k % 64, 63 - k % 64, 7);
    // Has to come after the loop above, as ExpectNothingChanged compares against this copy.
    before = display.palette;
  }

  // Left and top are where the picture's top-left corner goes on the screen; they are floats
  // because the loader rounds them itself.
  SheetReport Load(const std::vector<uint8_t>& file, float left = 0, float top = 0) {
    return LoadSheetBytes(display, *target, file, left, top);
  }
  // The pixels follow two 16-bit header words, hence the 4: (0, 0) is byte 4 and (319, 199) is
  // byte 64003. Nothing checks the range, so x must stay within 0 to 319 and y within 0 to 199; x
  // = 320 would quietly read the next row.
  uint8_t Pixel(int x, int y) const { return target->Bytes()[4 + 320 * y + x]; }

  // The picture's top-left 320 x 200 part stands in the target; the rest of
  // the screen and the header words are as they were.
  void ExpectShown(const Picture& p) const {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // Outside a small picture the fill value must still stand, so a 17 x 9 picture has all
        // 64000 pixels checked, not just its own 153.
        const int want = (x < p.width && y < p.rows) ? p.At(x, y) : kUntouched;
        ASSERT_EQ(Pixel(x, y), want) << "at (" << x << ", " << y << ")";
      }
    EXPECT_EQ(target->words[0], 0xEEEE);
    EXPECT_EQ(target->words[1], 0xEEEE);
  }
  // Palette entry k is the table's entry k in 6 bits, black past the table.
  void ExpectPalette(const std::vector<Colour>& table) const {
    for (std::size_t k = 0; k < 256; ++k) {
      // Colour{} stands for black here, so a table of 13 colours demands black in entries 13 to
      // 255 and not the colours SetUp put there.
      const Colour c = k < table.size() ? table[k] : Colour{};
      const Rgb6 got = display.palette[k];
      ASSERT_EQ((std::array{got.r, got.g, got.b}),
                (std::array<uint8_t, 3>{uint8_t(c.r / 4), uint8_t(c.g / 4), uint8_t(c.b / 4)}))
          << "entry " << k;
    }
  }
  // Looks at the header words as well as the pixels. On failure the number shown is a byte offset
  // into the image, so 4 means pixel (0, 0); when nothing changed the search ends at ByteSize().
  void ExpectTargetUntouched() const {
    const uint8_t* b = target->Bytes();
    const auto changed = std::find_if(b, b + ScreenImage::ByteSize(), [](uint8_t v) { return v != kUntouched; });
    EXPECT_EQ(changed - b, static_cast<std::ptrdiff_t>(ScreenImage::ByteSize())) << "first target byte changed";
  }
  // What a refusal must leave behind: the target as filled and every palette entry as it was. It
  // only means something if no load has succeeded since the last SetUp.
  void ExpectNothingChanged() const {
    ExpectTargetUntouched();
    for (int k = 0; k < 256; ++k) {
      const Rgb6 now = display.palette[k], was = before[k];
      ASSERT_TRUE(now.r == was.r && now.g == was.g && now.b == was.b) << "palette entry " << k << " changed";
    }
  }

  Display display;
  std::unique_ptr<ScreenImage> target = std::make_unique<ScreenImage>();
  // The palette as SetUp left it.
  Palette before{};
};

TEST_F(SheetLoaderTest, SheetRowsAreStoredBottomFirst) {
  const Picture p = PatternPicture(320, 200);
  const std::vector<uint8_t> file = EncodeBmp(p);
  // 14 bytes of file header, 40 of picture header, 256 colours of 4 bytes and 320 x 200 pixels: 54
  // + 1024 + 64000. The fixed offsets below hold only for this size.
  ASSERT_EQ(file.size(), 65078u);
  const SheetReport report = Load(file);
  ASSERT_TRUE(report.usable) << report.reason;
  EXPECT_EQ(report.width, 320);
  EXPECT_EQ(report.height, 200);
  EXPECT_EQ(report.bitsPerPixel, 8);
  EXPECT_TRUE(report.reason.empty());
  // Straight from the file's bytes: offsets 1078-1397 are row 199, 64758-65077 row 0.
  EXPECT_EQ(0, std::memcmp(target->Bytes() + 4 + 320 * 199, file.data() + 1078, 320));
  // Row 0 is stored last: 1078 + 199 x 320 = 64758. Comparing with the file's own bytes keeps this
  // check independent of the picture ExpectShown uses.
  EXPECT_EQ(0, std::memcmp(target->Bytes() + 4, file.data() + 64758, 320));
  ExpectShown(p);
  ExpectPalette(p.palette);
}

// Each channel is divided by 4 and the remainder dropped, never rounded up: 255 gives 63, 128
// gives 32, 7 and 4 both give 1, and 3 gives 0. The three channels of entry 0 differ so that a
// swap of red and blue would show.
TEST_F(SheetLoaderTest, ColourTableBytesBecomeSixBitsDroppingTheFourthByte) {
  Picture p = PatternPicture(4, 1);
  p.palette[0] = {3, 128, 255};  // stored blue 255, green 128, red 3
  p.palette[1] = {255, 255, 255};
  p.palette[2] = {7, 4, 3};
  ASSERT_TRUE(Load(EncodeBmp(p)).usable);
  const Palette& got = display.palette;
  EXPECT_EQ((std::array{got[0].r, got[0].g, got[0].b}), (std::array<uint8_t, 3>{0, 32, 63}));
  EXPECT_EQ((std::array{got[1].r, got[1].g, got[1].b}), (std::array<uint8_t, 3>{63, 63, 63}));
  EXPECT_EQ((std::array{got[2].r, got[2].g, got[2].b}), (std::array<uint8_t, 3>{1, 1, 0}));
}

// Files that load: what each tests, how it is written, what must show.
struct GoodCase {
  // Printed by PrintTo and also turned into the test's name below.
  const char* what;
  int width, rows;
  BmpLayout layout;
  // An upper limit on the table's length: a picture that has fewer colours already keeps them all.
  std::size_t paletteSize = 256;
  bool runs = false;  // pixels repeated, as run-length codes have them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase; otherwise a failing case is shown as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.what; }

// Joins the fixture's helpers to the case parameter, so each layout runs as a test of its own with
// a fresh display and target.
class GoodSheetTest : public SheetLoaderTest, public ::testing::WithParamInterface<GoodCase> {};

// Builds the picture the case describes, writes it in the case's layout and expects the same
// picture back, whichever way its rows were stored.
TEST_P(GoodSheetTest, LoadsUpright) {
  const GoodCase& c = GetParam();
  Picture p = PatternPicture(c.width, c.rows, 7);
  // Fewer bits: the same picture with fewer indices and colours.
  if (c.layout.bitsPerPixel < 8) p = testing::Fewer(p, c.layout.bitsPerPixel);
  // Must follow the reduction to fewer bits, which starts from the picture it is given; the same p
  // is both encoded and expected, so each change has to be made before Load.
  if (c.runs) p = testing::InRuns(p);
  // Cuts the table alone. The pixels keep their indices, and ExpectShown still wants those indices
  // unchanged in the target.
  p.palette.resize(std::min(p.palette.size(), c.paletteSize));
  const SheetReport report = Load(EncodeBmp(p, c.layout));
  ASSERT_TRUE(report.usable) << report.reason;
  EXPECT_EQ(report.width, c.width);
  EXPECT_EQ(report.height, c.rows);
  EXPECT_EQ(report.bitsPerPixel, c.layout.bitsPerPixel);
  // Counts the colours actually in the table, so the case whose field says 0 must report 256.
  EXPECT_EQ(report.coloursUsed, static_cast<int>(p.palette.size()));
  ExpectShown(p);
  ExpectPalette(p.palette);
}

// A layout that differs from the default only in header length and, if given, depth.
BmpLayout Header(uint32_t bytes, uint16_t bits = 8) {
  BmpLayout l;
  l.headerBytes = bytes;
  l.bitsPerPixel = bits;
  return l;
}

// Compression 1 is RLE8 and 2 is RLE4; each belongs with its own depth, 8 or 4 bits.
BmpLayout Bits(uint16_t bits, uint32_t compression = 0) {
  BmpLayout l;
  l.bitsPerPixel = bits;
  l.compression = compression;
  return l;
}

// The three odd widths cover each amount of padding: at 8 bits, rows of 125, 126 and 127 bytes are
// filled up to 128.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoodSheetTest,
    ::testing::Values(
        GoodCase{"larger picture: its top-left 320 x 200 part", 400, 300, {}},
        GoodCase{"smaller picture: the top-left corner", 17, 9, {}},
        GoodCase{"rows stored top first", 320, 200, {.topDown = true}},
        GoodCase{"odd width, three padding bytes a row", 125, 30, {}},
        GoodCase{"odd width, two padding bytes a row", 126, 30, {}},
        GoodCase{"odd width, one padding byte a row", 127, 30, {}},
        GoodCase{"pixels after a gap, where the offset says", 320, 200, {.headerBytes = 124, .gap = 100}},
        GoodCase{"a short colour table; the rest black", 320, 200, {}, 13},
        GoodCase{"colours used 0 means 256", 320, 200, {.coloursUsed = 0}},
        GoodCase{"pixel offset 0 means right after the table", 64, 16, {.pixelOffset = 0}},
        GoodCase{"one pixel", 1, 1, {}}, GoodCase{"OS/2 short header, 3-byte colours", 320, 200, Header(12)},
        GoodCase{"OS/2 short header with a short table", 125, 20, Header(12), 252},
        GoodCase{"OS/2 16-byte header", 320, 200, Header(16)}, GoodCase{"52-byte header", 320, 200, Header(52)},
        GoodCase{"56-byte header", 320, 200, Header(56)}, GoodCase{"OS/2 64-byte header", 320, 200, Header(64)},
        GoodCase{"108-byte header", 320, 200, Header(108)},
        GoodCase{"124-byte header, rows top first", 127, 64, {.headerBytes = 124, .topDown = true}},
        GoodCase{"1 bit, odd width", 127, 30, Bits(1)}, GoodCase{"1 bit, a sheet", 320, 200, Bits(1)},
        GoodCase{"1 bit, rows top first", 33, 9, {.bitsPerPixel = 1, .topDown = true}},
        GoodCase{"2 bits, odd width", 125, 20, Bits(2)}, GoodCase{"4 bits, odd width", 125, 30, Bits(4)},
        GoodCase{"4 bits, a sheet", 320, 200, Bits(4)}, GoodCase{"4 bits, a table of 5", 64, 8, Bits(4), 5},
        GoodCase{"4 bits, OS/2 short header", 127, 20, Header(12, 4)},
        GoodCase{"RLE8, a sheet", 320, 200, Bits(8, 1), 256, true},
        GoodCase{"RLE8, odd width, no runs", 125, 30, Bits(8, 1)},
        GoodCase{"RLE4, a sheet", 320, 200, Bits(4, 2), 256, true},
        GoodCase{"RLE4, odd width", 127, 30, Bits(4, 2), 256, true},
        GoodCase{"RLE4, odd width, no runs", 127, 30, Bits(4, 2)}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a name. Each stretch of other
      // characters becomes one underscore, and the index keeps names unique: "one pixel" is case
      // 10 and becomes one_pixel10.
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
          name += *c;
        else if (!name.empty() && name.back() != '_')
          name += '_';
      return name + std::to_string(info.index);
    });

// Halves go to the even neighbour, so 0.5 becomes 0 while 1.5 and 2.5 both become 2. Rounding
// halves up would spread the columns evenly and fail here.
TEST_F(SheetLoaderTest, OriginIsRoundedHalfToEvenAndClipped) {
  const Picture p = PatternPicture(8, 3, 3);
  // From (0.5, 1.5) columns land at 0, 2, 2, 4, 4, 6, 6, 8 and rows at 2, 2, 4.
  // Where two land on one pixel the one read later stays: the later column,
  // and the upper row (rows are stored bottom first).
  ASSERT_TRUE(Load(EncodeBmp(p), 0.5f, 1.5f).usable);
  // Columns 1 and 2 both land at x = 2, and 2 wins; column 7 lands alone at x = 8. Of rows 0 and
  // 1, both at y = 2, row 0 wins because it is read last.
  const int columnAt[] = {0, -1, 2, -1, 4, -1, 6, -1, 7, -1};  // picture column shown at x, -1 none
  const int rowAt[] = {-1, -1, 0, -1, 2, -1};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const int want = (columnAt[x] < 0 || rowAt[y] < 0) ? kUntouched : p.At(columnAt[x], rowAt[y]);
      EXPECT_EQ(Pixel(x, y), want) << "at (" << x << ", " << y << ")";
    }

  // The first picture's pixels would otherwise spoil the checks for untouched places below.
  std::memset(target->Bytes(), kUntouched, ScreenImage::ByteSize());
  const Picture wide = PatternPicture(40, 10, 4);
  // Only columns 0 to 19 and rows 5 to 9 of the 40 x 10 picture fall on the screen. Column 20
  // would be x = 320, which without clipping is the address of (0, 1).
  ASSERT_TRUE(Load(EncodeBmp(wide), 300.0f, -5.0f).usable);
  for (int y = 0; y < 5; ++y)
    for (int x = 300; x < 320; ++x) ASSERT_EQ(Pixel(x, y), wide.At(x - 300, y + 5));
  EXPECT_EQ(Pixel(299, 0), kUntouched);
  EXPECT_EQ(Pixel(300, 5), kUntouched);
  EXPECT_EQ(Pixel(0, 1), kUntouched);  // nothing wraps into the next row
}

TEST_F(SheetLoaderTest, FarOriginPlotsNothingRatherThanWrapping) {
  // 65,536 pixels to the left is 0 again in 16 bits; it must stay off screen.
  ASSERT_TRUE(Load(EncodeBmp(PatternPicture(16, 2)), 65536.0f, 0.0f).usable);
  // Both loads report a usable sheet although no pixel shows: the origin does not decide whether a
  // file is accepted. The palette is not checked here, since a successful load sets it.
  ASSERT_TRUE(Load(EncodeBmp(PatternPicture(16, 2)), 0.0f, -65536.0f).usable);
  ExpectTargetUntouched();
}

// Files that cannot serve as a sheet: the reason, and nothing touched.
struct BadCase {
  const char* what;
  // Damages a copy of a good 320 x 200 sheet of 65078 bytes, in place.
  std::function<void(std::vector<uint8_t>&)> spoil;
  std::string reason;
};

constexpr const char* kShort = "is shorter than its header says.";
constexpr const char* kNotPicture = "is not a BMP or PNG picture.";
constexpr const char* kBadSize = "has a width or height of 0 or less.";

// The offsets used in the tables are those of the BMP headers: 10 pixel offset, 14 header length,
// 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression, 46 colours used.
void Set16(std::vector<uint8_t>& f, std::size_t at, uint32_t v) { testing::Put16(f, at, v); }
void Set32(std::vector<uint8_t>& f, std::size_t at, uint32_t v) { testing::Put32(f, at, v); }

// Has to stand above kBadCases, which copies it: objects at namespace scope in one file are
// initialised from top to bottom.
const std::string k24Bits = sheet_reason::PaletteNeeded("a 24-bit picture", ".bmp");

const BadCase kBadCases[] = {
    {"24 bits per pixel", [](auto& f) { Set16(f, 28, 24); }, k24Bits},
    {"16 bits per pixel, bit fields",
     [](auto& f) {
       Set16(f, 28, 16);
       Set32(f, 30, 3);
     },
     sheet_reason::PaletteNeeded("a 16-bit picture", ".bmp")},
    {"a JPEG inside",
     [](auto& f) {
       Set16(f, 28, 0);
       Set32(f, 30, 4);
     },
     sheet_reason::PaletteNeeded("a JPEG picture inside a BMP file", ".bmp")},
    {"3 bits per pixel", [](auto& f) { Set16(f, 28, 3); }, "has 3 bits per pixel, which no BMP picture has."},
    {"bits per pixel -8 (a signed field)", [](auto& f) { Set16(f, 28, 0xFFF8); },
     "has -8 bits per pixel, which no BMP picture has."},
    // Compression fields the old game never read, in a header it did not know.
    {"RLE4 with 8 bits", [](auto& f) { Set32(f, 14, 124), Set32(f, 30, 2); },
     "is run-length encoded for 4 bits per pixel but has 8."},
    {"RLE8 stored top row first",
     [](auto& f) {
       Set32(f, 30, 1);
       Set32(f, 22, static_cast<uint32_t>(-200));
       // Leaves 65077 bytes, one too few for 320 x 200 raw pixels after byte 1078. With all its
       // bytes, a file of the plain layout loads whatever its compression field says, as kOldCases
       // shows.
       f.pop_back();
     },
     "is run-length encoded and stored top row first, which BMP does not allow."},
    {"bit fields", [](auto& f) { Set32(f, 14, 124), Set32(f, 30, 3); },
     "has colour masks (bit fields), which a palette picture cannot have."},
    {"compression 7", [](auto& f) { Set32(f, 14, 124), Set32(f, 30, 7); },
     "is compressed in a way the game does not know (compression 7)."},
    {"cut one byte short", [](auto& f) { f.pop_back(); }, kShort},
    {"cut inside the colour table", [](auto& f) { f.resize(600); }, kShort},
    {"cut inside the header", [](auto& f) { f.resize(40); }, kShort},
    {"header length only", [](auto& f) { f.resize(18); }, kShort},
    {"file header only", [](auto& f) { f.resize(14); }, kShort},
    {"colours used past the end",
     [](auto& f) {
       Set32(f, 46, 305402420);
       f.pop_back();
     },
     kShort},
    // Too short for the old layout, so the fields are all there is to go by.
    {"pixel offset past the end",
     [](auto& f) {
       Set32(f, 10, 0xFFFFFFF0u);
       f.pop_back();
     },
     kShort},
    {"height larger than the file", [](auto& f) { Set32(f, 22, 201); }, kShort},
    {"width larger than the file", [](auto& f) { Set32(f, 18, 0x7FFFFFFF); }, kShort},
    {"unknown header length 66", [](auto& f) { Set32(f, 14, 66); },
     "has a picture header of 66 bytes, a kind the game does not know."},
    {"header length 66 in the low bits", [](auto& f) { Set32(f, 14, 0x10042); },
     "has a picture header of 65602 bytes, a kind the game does not know."},
    {"width 0", [](auto& f) { Set32(f, 18, 0); }, kBadSize},
    {"width -320", [](auto& f) { Set32(f, 18, static_cast<uint32_t>(-320)); }, kBadSize},
    {"height 0", [](auto& f) { Set32(f, 22, 0); }, kBadSize},
    {"height -2^31", [](auto& f) { Set32(f, 22, 0x80000000u); }, kShort},
    {"no BM signature, a header the old game did not read",
     [](auto& f) {
       f[0] = 'B';
       f[1] = 'A';
       // At 8 bits the signature would not matter, as the "signature BA" case in kOldCases loads.
       // At 4 bits the file leaves that layout and the signature counts.
       Set16(f, 28, 4);
     },
     kNotPicture},
    {"pixel offset inside the header",
     [](auto& f) {
       Set32(f, 10, 20);
       f.pop_back();
     },
     "says its pixels start at byte 20, inside its header."},
    {"empty", [](auto& f) { f.clear(); }, kNotPicture},
};

// SetUp is deliberately not repeated between cases: each refusal must leave display and target as
// they were, so the next case can start from them.
TEST_F(SheetLoaderTest, UnusableSheetsAreRefusedUntouched) {
  const std::vector<uint8_t> good = EncodeBmp(PatternPicture(320, 200));
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    c.spoil(file);
    const SheetReport report = Load(file);
    EXPECT_FALSE(report.usable);
    EXPECT_EQ(report.reason, c.reason);
    ExpectNothingChanged();
  }
}

// One sheet of the old game's layout, one field patched a case: every such
// file loads exactly as the old game read it, pixel for pixel and colour for
// colour, whatever the fields it never looked at say.
struct OldCase {
  const char* what;
  // A patch may touch any field but must keep 8 bits per pixel, 40 in the low 16 bits of the
  // header length and enough pixel bytes after 1078; the test asserts that the reference reader
  // drew something.
  std::function<void(std::vector<uint8_t>&)> patch;
};

// Appends changing values, 3, 10, 17 and so on, so that pixels taken from the wrong offset are
// unlikely to match by chance.
void Grow(std::vector<uint8_t>& f, std::size_t more) {
  for (std::size_t i = 0; i < more; ++i) f.push_back(static_cast<uint8_t>(i * 7 + 3));
}

// The narrow and wide cases turn on exact size. Rows of 322 unpadded bytes need 64400, which is
// the sheet's 64000 plus the 400 added; padded to 324 they would need 64800, more than the file
// has. In the same way 321 x 200 is 64000 + 200.
const OldCase kOldCases[] = {
    {"the sheet as written", [](auto&) {}},
    {"pixel offset 1082 and 4 bytes more at the end", [](auto& f) { Set32(f, 10, 1082), Grow(f, 4); }},
    {"pixel offset 1178 and 100 bytes more at the end", [](auto& f) { Set32(f, 10, 1178), Grow(f, 100); }},
    {"pixel offset 0", [](auto& f) { Set32(f, 10, 0); }},
    {"pixel offset 54", [](auto& f) { Set32(f, 10, 54); }},
    {"pixel offset inside the header", [](auto& f) { Set32(f, 10, 20); }},
    {"pixel offset past the end", [](auto& f) { Set32(f, 10, 0xFFFFFFF0u); }},
    {"signature BA", [](auto& f) { f[0] = 'B', f[1] = 'A'; }},
    {"signature of two zeros", [](auto& f) { f[0] = 0, f[1] = 0; }},
    {"header length 40 in the low 16 bits only", [](auto& f) { Set32(f, 14, 0x10028); }},
    {"header length 0xFFFF0028", [](auto& f) { Set32(f, 14, 0xFFFF0028u); }},
    {"compression 1 (RLE8) over raw pixels", [](auto& f) { Set32(f, 30, 1); }},
    {"compression 2 (RLE4)", [](auto& f) { Set32(f, 30, 2); }},
    {"compression 3 (bit fields)", [](auto& f) { Set32(f, 30, 3); }},
    {"compression 9", [](auto& f) { Set32(f, 30, 9); }},
    {"compression 0xFFFFFFFF", [](auto& f) { Set32(f, 30, 0xFFFFFFFFu); }},
    {"file-size field past the end", [](auto& f) { Set32(f, 2, 65078 + 4); }},
    {"image-size field past the end", [](auto& f) { Set32(f, 34, 64000 + 4); }},
    {"0 colour planes", [](auto& f) { Set16(f, 26, 0); }},
    {"resolutions 30000000 by 3", [](auto& f) { Set32(f, 38, 30000000), Set32(f, 42, 3); }},
    {"colours used 16", [](auto& f) { Set32(f, 46, 16); }},
    {"colours used past the end", [](auto& f) { Set32(f, 46, 305402420); }},
    {"a short table claimed, the file too long for it", [](auto& f) { Set32(f, 10, 54 + 64), Set32(f, 46, 16); }},
    {"rows 322 wide of exactly 322 bytes", [](auto& f) { Set32(f, 18, 322), Grow(f, 400); }},
    {"rows 318 wide of exactly 318 bytes", [](auto& f) { Set32(f, 18, 318), f.resize(1078 + 318 * 200); }},
    {"rows 321 wide, RLE8 field, exactly 321 bytes", [](auto& f) { Set32(f, 18, 321), Set32(f, 30, 1), Grow(f, 200); }},
    {"400 x 160, its top-left part", [](auto& f) { Set32(f, 18, 400), Set32(f, 22, 160); }},
    {"height 100, the rest of the file unread", [](auto& f) { Set32(f, 22, 100); }},
};

TEST_F(SheetLoaderTest, FilesOfTheOldLayoutLoadAsTheOldGameReadThem) {
  const std::vector<uint8_t> sheet = EncodeBmp(PatternPicture(320, 200));
  for (const OldCase& c : kOldCases) {
    SCOPED_TRACE(c.what);
    // Every case here loads, so the last picture and palette have to be cleared before the next
    // one.
    SetUp();
    std::vector<uint8_t> file = sheet;
    c.patch(file);
    const testing::OldReading old = testing::ReadAsTheOldGame(file, kUntouched);
    ASSERT_TRUE(old.drawn);
    const SheetReport report = Load(file);
    ASSERT_TRUE(report.usable) << report.reason;
    // Holds even where the colours-used field says 16: in this layout the table is always read as
    // 256 entries.
    EXPECT_EQ(report.coloursUsed, 256);
    const uint8_t* screen = target->Bytes() + 4;
    // The position of the first difference, or the length of old.screen when there is none, so
    // expecting 64000 also checks that the reference covers the whole screen.
    const auto differ = std::mismatch(old.screen.begin(), old.screen.end(), screen).first - old.screen.begin();
    ASSERT_EQ(differ, 64000) << "first pixel unlike the old game's at (" << differ % 320 << ", " << differ / 320 << ")";
    ExpectPalette(old.palette);
  }
}

TEST_F(SheetLoaderTest, DepartsFromTheOldReadingWhereItDrewNothingOrSheared) {
  // A negative height: the old game plotted nothing; the rows are drawn top row first.
  const Picture p = PatternPicture(320, 200, 3);
  std::vector<uint8_t> file = EncodeBmp(p, {.topDown = true});
  const std::vector<uint8_t> plotted = testing::ReadAsTheOldGame(file, kUntouched).screen;
  // Confirms the premise first: the reference reader leaves the screen as filled, so the upright
  // picture expected next is a real departure from it.
  ASSERT_TRUE(std::all_of(plotted.begin(), plotted.end(), [](uint8_t v) { return v == kUntouched; }));
  ASSERT_TRUE(Load(file).usable);
  ExpectShown(p);

  // Rows padded to whole words: upright where the old game sheared them.
  SetUp();
  const Picture odd = PatternPicture(318, 200, 4);
  file = EncodeBmp(odd);
  // Each row of 318 is padded to 320. This size is what tells the file from the 318-wide case in
  // kOldCases, which has 1078 + 318 x 200 bytes and is read without padding.
  ASSERT_EQ(file.size(), 1078u + 320 * 200);
  ASSERT_TRUE(Load(file).usable);
  ExpectShown(odd);
}

// A refusal still carries the size and depth read from the header, so a caller can tell the user
// what the file holds.
TEST_F(SheetLoaderTest, RefusalReportsWhatWasFound) {
  BmpLayout l;
  l.bitsPerPixel = 24;
  const SheetReport report = Load(EncodeBmp(PatternPicture(400, 3), l));
  EXPECT_FALSE(report.usable);
  EXPECT_EQ(report.bitsPerPixel, 24);
  EXPECT_EQ(report.width, 400);
  EXPECT_EQ(report.height, 3);
}

TEST_F(SheetLoaderTest, EveryCutOfAFileIsRefusedUntilAllPixelsAreThere) {
  // Width 13 pads each row to 16; the last row needs only its 13 pixels.
  for (const uint32_t header : {12u, 40u, 124u}) {
    SetUp();
    const std::vector<uint8_t> whole = EncodeBmp(PatternPicture(13, 5), Header(header));
    // The three padding bytes after the last row may be missing. With the 40-byte header the file
    // is 1078 + 80 = 1158 bytes long, so 1155 are enough.
    const std::size_t needed = whole.size() - 3;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE("header " + std::to_string(header) + ", first " + std::to_string(n) + " bytes");
      // A buffer of exactly n bytes, so a sanitizer sees any read past it.
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      const SheetReport report = Load(cut);
      // Exactly 13 x 5 bytes after the old game's table are its rows unpadded.
      const bool oldRows = header == 40 && n == 1078 + 13 * 5;
      ASSERT_EQ(report.usable, n >= needed || oldRows);
      if (report.usable) {
        // Restores the fill and the palette, or the next refused cut would be blamed for this
        // load's changes.
        SetUp();
        continue;
      }
      EXPECT_FALSE(report.reason.empty());
      ExpectNothingChanged();
    }
  }
}

TEST_F(SheetLoaderTest, ReadsTheFileAtAPath) {
  const auto dir = testing::ScratchDir("sheet_loader_path");
  const Picture p = PatternPicture(320, 200, 5);
  testing::WriteAll(dir / "FOREST.BMP", EncodeBmp(p));
  // Goes through the entry that takes a path; the other tests of good files hand over bytes
  // directly.
  const SheetReport report = LoadSheet(display, *target, dir / "FOREST.BMP", 0, 0);
  ASSERT_TRUE(report.usable) << report.reason;
  ExpectShown(p);
  ExpectPalette(p.palette);
}

TEST_F(SheetLoaderTest, FilesThatCannotBeReadOrAreHugeAreRefused) {
  const auto dir = testing::ScratchDir("sheet_loader_refused");
  { std::ofstream big(dir / "BIG.BMP", std::ios::binary); }
  // One byte over 16 MiB. The added bytes are all zero, so the reason expected below also shows
  // that size is judged before content.
  std::filesystem::resize_file(dir / "BIG.BMP", 16u * 1024 * 1024 + 1);
  const struct {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {
      {dir / "MISSING.BMP", "cannot be read."},
      {dir, "cannot be read."},
      {dir / "BIG.BMP", "is too large to be a sheet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const SheetReport report = LoadSheet(display, *target, c.path, 0, 0);
    EXPECT_FALSE(report.usable);
    EXPECT_EQ(report.reason, c.reason);
    ExpectNothingChanged();
  }
}

// With display.frame as the destination the pixels start at its first byte, with no header words
// to skip, and the separate target must stay out of it.
TEST_F(SheetLoaderTest, LoadsOntoTheDisplayWhenNamed) {
  const Picture p = PatternPicture(320, 200, 9);
  ASSERT_TRUE(LoadSheetBytes(display, display.frame, EncodeBmp(p), 0, 0).usable);
  EXPECT_EQ(0, std::memcmp(display.frame.data(), p.pixels.data(), kScreenPixels));
  ExpectTargetUntouched();
}

}  // namespace
}  // namespace poprange
