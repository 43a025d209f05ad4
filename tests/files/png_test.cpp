// Screenshots: what libpng reads back from them is the picture written.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "files/png.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

// Returns an empty vector when libpng rejects the file, leaving width and height as the caller set
// them.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& file, png_uint_32& width, png_uint_32& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  // Has to be set between the two read calls: PNG_IMAGE_SIZE below counts three bytes a pixel from
  // it, and the finishing read converts to it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return rgb;
}

TEST(Png, WhatIsWrittenReadsBackAsThePicture) {
  const struct { std::size_t width, height; } sizes[] = {{1, 1}, {320, 200}, {640, 480}, {7, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<uint8_t> rgb(size.width * size.height * 3);
    // Neighbouring channels differ, so swapped ones would show: the first pixel is 0, 7, 14. Byte
    // 40 is 280 ^ 1 = 281, stored as 25.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    const std::vector<uint8_t> file = EncodePng(size.width, size.height, rgb.data());
    png_uint_32 width = 0, height = 0;
    EXPECT_EQ(Decoded(file, width, height), rgb);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(EncodePng(size.width, size.height, rgb.data()), file) << "the same pixels, the same bytes";
  }
}

TEST(Png, AFileThatCannotBeWrittenLeavesNothing) {
  const auto dir = testing::ScratchDir("png_write");
  const std::vector<uint8_t> rgb(4 * 2 * 3, 200);
  EXPECT_TRUE(WritePng(dir / "shot.png", 4, 2, rgb.data()));
  EXPECT_FALSE(WritePng(dir / "none" / "shot.png", 4, 2, rgb.data()));
  // The failed write must not create the absent folder either.
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
  std::size_t files = 0;
  // Counts entries by number, not name, so a leftover is caught whatever it is called; the one
  // expected is shot.png.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary left beside the screenshot";
}

}  // namespace
}  // namespace poprange
