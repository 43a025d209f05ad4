// Run-length encoded sheets from hand-made codes: what each code draws, and
// the codes that would write or move outside the picture or read past the
// file, each refused with the row it was found on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

using testing::BmpLayout;
using testing::Picture;

// A file of width x rows whose pixel data is exactly these codes.
std::vector<uint8_t> RleFile(int width, int rows, int bits, const std::vector<uint8_t>& codes) {
  // Only the headers and palette of this picture are kept; its pixels are cut off below. Reducing
  // it to 4 bits lets the same picture serve RLE4 files as well, whose indices must be below 16.
  Picture blank = testing::Fewer(testing::PatternPicture(width, rows), 4);
  BmpLayout layout;
  layout.bitsPerPixel = static_cast<uint16_t>(bits);
  // In a BMP header compression 1 is RLE8 and 2 is RLE4, and each requires its own depth.
  layout.compression = bits == 8 ? 1 : 2;
  std::vector<uint8_t> f = testing::EncodeBmp(blank, layout);
  // The offset of the pixel data, low byte first. Two of its four bytes are enough below 65536:
  // 0x36 and 0x04 make 0x436 = 1078.
  const uint32_t at = f[10] | f[11] << 8;
  f.resize(at);
  f.insert(f.end(), codes.begin(), codes.end());
  // The file size at 2 and the pixel data size at 34 still describe the encoder's own codes, so
  // both are rewritten to let a test fail on its codes and not on a size that disagrees.
  testing::Put32(f, 2, static_cast<uint32_t>(f.size()));
  testing::Put32(f, 34, static_cast<uint32_t>(codes.size()));
  return f;
}

struct Shape {
  int width, rows, bits;
};

// A case either loads and is compared with shown, or has a reason and leaves shown empty; a null
// reason is what marks the first kind.
struct RleCase {
  const char* what;
  Shape shape;
  std::vector<uint8_t> codes;
  std::vector<uint8_t> shown;    // rows top first, when it loads
  const char* reason = nullptr;  // when it does not
};

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.what; }

// Given as width, rows, bits. RLE4 gets an odd width so that a full row ends halfway through a
// byte.
constexpr Shape k4x3 = {4, 3, 8}, k4x2 = {4, 2, 8}, k2x2 = {2, 2, 8}, k2x3 = {2, 3, 8}, kRle4 = {5, 2, 4};

// Codes draw from the bottom row up, while shown and the row numbers in the messages count from
// the top, starting at 0; the first row drawn in a 4 x 3 picture is therefore row 2. In the first
// case 3, 7, 1, 8 draws 7 7 7 8 at the bottom, 0, 0 ends the line, 4, 9 fills the middle row, and
// 2, 5 starts the top row, which 0, 1 ends early with two zeros left. A move 0, 2, 2, 1 goes two
// pixels right and one row up. Absolute runs are padded to an even number of bytes.
const RleCase kCases[] = {
    {"counted runs, ends of line, an early end of picture",
     k4x3,
     {3, 7, 1, 8, 0, 0, 4, 9, 0, 0, 2, 5, 0, 1},
     {5, 5, 0, 0, /**/ 9, 9, 9, 9, /**/ 7, 7, 7, 8}},
    {"an absolute run and its padding byte", k4x2, {0, 3, 1, 2, 3, 0xAA, 1, 4, 0, 1}, {0, 0, 0, 0, /**/ 1, 2, 3, 4}},
    {"a move leaves the pixels it skips transparent",
     k4x3,
     {1, 6, 0, 2, 2, 1, 1, 7, 0, 1},
     {0, 0, 0, 0, /**/ 0, 0, 0, 7, /**/ 6, 0, 0, 0}},
    {"a move to the very end of the picture", k4x2, {1, 6, 0, 2, 3, 2, 0, 1}, {0, 0, 0, 0, /**/ 6, 0, 0, 0}},
    {"no end of picture after the last end of line", k2x2, {2, 1, 0, 0, 2, 3, 0, 0}, {3, 3, /**/ 1, 1}},
    {"an empty line", k2x3, {2, 1, 0, 0, 0, 0, 2, 3, 0, 1}, {3, 3, /**/ 0, 0, /**/ 1, 1}},
    {"RLE4: counted runs alternate the two halves of their byte",
     kRle4,
     {5, 0x12, 0, 0, 4, 0x30, 0, 1},
     {3, 0, 3, 0, 0, /**/ 1, 2, 1, 2, 1}},
    {"RLE4: absolute runs of odd length with their padding",
     kRle4,
     {0, 3, 0x45, 0x60, 0, 0, 0, 5, 0x12, 0x34, 0x5F, 0xAA, 0, 1},
     {1, 2, 3, 4, 5, /**/ 4, 5, 6, 0, 0}},
    {"a counted run past the right edge", k4x3, {5, 1}, {}, "has a run past the right edge of row 2."},
    {"an absolute run past the right edge",
     k4x3,
     {4, 1, 0, 0, 2, 1, 0, 3, 1, 2, 3, 0},
     {},
     "has a run past the right edge of row 1."},
    {"RLE4: a counted run past the right edge", kRle4, {6, 0x11}, {}, "has a run past the right edge of row 1."},
    {"a run above the top row", k4x2, {0, 0, 0, 0, 1, 5}, {}, "has a run in the space above its top row."},
    {"a move past the right edge", k4x3, {2, 1, 0, 2, 3, 0}, {}, "has a move past the edge of the picture from row 2."},
    {"a move past the top", k4x3, {0, 2, 0, 4}, {}, "has a move past the edge of the picture from row 2."},
    {"cut inside an absolute run", k4x3, {0, 4, 1, 2}, {}, "ends inside a run in row 2: it is cut short."},
    {"cut inside a move", k4x3, {0, 0, 0, 2, 1}, {}, "ends inside a move in row 1: it is cut short."},
    {"ends before its last row", k4x3, {4, 1, 0, 0}, {}, "ends in row 1, before the picture's end: it is cut short."},
};

class RleCodes : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleCodes, DrawWhatTheyCodeOrAreRefusedWithTheirRow) {
  const RleCase& c = GetParam();
  // Exactly the file's bytes, so that a sanitizer sees any read past them.
  const std::vector<uint8_t> file = RleFile(c.shape.width, c.shape.rows, c.shape.bits, c.codes);
  // The decoder is called directly first, as it exposes the pixels and reason without a screen;
  // refused files then go through the loader as well.
  const DecodedSheet sheet = DecodeSheet(file);
  if (c.reason) {
    EXPECT_FALSE(sheet.usable);
    EXPECT_EQ(sheet.reason, c.reason);
    EXPECT_TRUE(sheet.pixels.empty());
    // And the loader, which plots nothing and leaves the palette.
    Display display;
    auto target = std::make_unique<ScreenImage>();
    // Filled with something other than 0, so that even a plotted pixel of colour 0 would be
    // noticed.
    std::memset(target->Bytes(), 0xEE, ScreenImage::ByteSize());
    EXPECT_FALSE(LoadSheetBytes(display, *target, file, 0, 0).usable);
    // Samples one byte, the first pixel after the image's 4 leading bytes.
    EXPECT_EQ(target->Bytes()[4], 0xEE);
    return;
  }
  ASSERT_TRUE(sheet.usable) << sheet.reason;
  EXPECT_EQ(sheet.pixels, c.shown);
  // The file's rows run bottom up even though sheet.pixels lists them top first.
  EXPECT_FALSE(sheet.topDown);
}

INSTANTIATE_TEST_SUITE_P(Hand, RleCodes, ::testing::ValuesIn(kCases));

TEST(RleCodes, EveryCutOfAFileIsRefusedUntilItsEndOfPicture) {
  for (const int bits : {8, 4}) {
    // Put into runs first, so that the encoded file has runs for the cuts to fall in.
    Picture p = testing::InRuns(testing::PatternPicture(37, 6, 3));
    if (bits == 4) p = testing::Fewer(p, 4);
    BmpLayout layout;
    layout.bitsPerPixel = static_cast<uint16_t>(bits);
    layout.compression = bits == 8 ? 1 : 2;
    const std::vector<uint8_t> whole = testing::EncodeBmp(p, layout);
    // Proves the uncut file good, so each refusal below is due to the cut alone.
    ASSERT_TRUE(DecodeSheet(whole).usable);
    const std::size_t codesAt = whole[10] | whole[11] << 8;
    // Runs from no codes at all to a file that lacks only its last byte.
    for (std::size_t n = codesAt; n < whole.size(); ++n) {
      SCOPED_TRACE(std::to_string(bits) + " bits, first " + std::to_string(n) + " bytes");
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      // Sizes that agree with the cut, so the codes themselves meet the end.
      testing::Put32(cut, 2, static_cast<uint32_t>(n));
      // Counts just the codes that remain: a cut 10 bytes past codesAt stores 10.
      testing::Put32(cut, 34, static_cast<uint32_t>(n - codesAt));
      const DecodedSheet sheet = DecodeSheet(cut);
      ASSERT_FALSE(sheet.usable);
      // Only the common ending is matched. As in kCases, the start of the message depends on
      // whether the cut falls in a run, in a move or between codes.
      EXPECT_NE(sheet.reason.find("it is cut short."), std::string::npos) << sheet.reason;
    }
  }
}

}  // namespace
}  // namespace poprange
