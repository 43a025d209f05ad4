/*
 * Checks the 8-bit BMP encoder field by field, then the file writer against the encoder. The tests
 * pass hand-made palette indices and one ramp palette to EncodeBmp and read header, colour table
 * and rows back at fixed offsets. WriteBmp is held to EncodeBmp's bytes, so a layout error shows
 * in the first two tests and a file-handling error in the third.
 */
#include "graphics/bmp_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "test_support.hpp"

namespace poprange {
namespace {

// The top byte is widened before its shift because a byte of 128 or more moved up 24 places does
// not fit a signed int. The bytes 36 FE 00 00 (hex) read as 0xFE36, which is 65078.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

std::array<uint8_t, kBmpPaletteBytes> RampPalette() {
  std::array<uint8_t, kBmpPaletteBytes> rgb{};
  for (std::size_t k = 0; k < 256; ++k) {
    rgb[3 * k] = static_cast<uint8_t>(k);            // red
    rgb[3 * k + 1] = static_cast<uint8_t>(255 - k);  // green
    rgb[3 * k + 2] = static_cast<uint8_t>(k / 2);    // blue
  }
  return rgb;
}

TEST(BmpWriter, SheetHasTheLayoutTheLoaderReads) {
  std::vector<uint8_t> pixels(320 * 200);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 320);  // row number
  const auto bytes = EncodeBmp(320, 200, pixels, RampPalette());

  // 14 bytes of file header, 40 of picture header and 256 * 4 of colour table make 1078. Rows of
  // 320 bytes are whole words already and add no padding.
  ASSERT_EQ(bytes.size(), 1078u + 64000u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le32(bytes, 10), 1078u);
  EXPECT_EQ(Le32(bytes, 14), 40u);
  EXPECT_EQ(Le32(bytes, 18), 320u);
  EXPECT_EQ(Le32(bytes, 22), 200u);
  EXPECT_EQ(Le16(bytes, 26), 1u);
  EXPECT_EQ(Le16(bytes, 28), 8u);
  EXPECT_EQ(Le32(bytes, 30), 0u) << "uncompressed";
  EXPECT_EQ(Le32(bytes, 46), 256u);
  // Colour table entries are blue, green, red, 0.
  EXPECT_EQ(bytes[54 + 4 * 200], 100);
  EXPECT_EQ(bytes[54 + 4 * 200 + 1], 55);
  EXPECT_EQ(bytes[54 + 4 * 200 + 2], 200);
  EXPECT_EQ(bytes[54 + 4 * 200 + 3], 0);
  // The bottom row is stored first.
  EXPECT_EQ(bytes[1078], 199);
  EXPECT_EQ(bytes[1078 + 199 * 320], 0);
}

TEST(BmpWriter, PadsRowsToWholeWords) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};  // 3 x 2
  const auto bytes = EncodeBmp(3, 2, pixels, RampPalette());
  ASSERT_EQ(bytes.size(), 1078u + 8u);
  // The pixel size counts the padding: each row of 3 takes 4 bytes.
  EXPECT_EQ(Le32(bytes, 34), 8u);
  const std::vector<uint8_t> rows(bytes.begin() + 1078, bytes.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(BmpWriter, WritesTheFileAndLeavesNoTemporary) {
  const auto dir = testing::ScratchDir("bmp_writer");
  const std::vector<uint8_t> pixels(320 * 200, 7);
  const auto path = dir / "SHEET.bmp";
  ASSERT_TRUE(WriteBmp(path, 320, 200, pixels, RampPalette()));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(onDisk, EncodeBmp(320, 200, pixels, RampPalette()));
  EXPECT_FALSE(std::filesystem::exists(dir / "SHEET.bmp.tmp"));

  // Nothing here makes this folder, so the call has to report failure through its result.
  EXPECT_FALSE(WriteBmp(dir / "no-such-folder" / "X.bmp", 320, 200, pixels, RampPalette()));
}

}  // namespace
}  // namespace poprange
