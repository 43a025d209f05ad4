// Screenshots and the kit's palette pictures: what libpng reads back from
// them is the picture written.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <filesystem>

#include "files/png.hpp"
#include "files/screenshot.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

// Decodes a whole PNG to 8-bit RGB, three bytes a pixel, rows top first. On failure it returns an
// empty vector and leaves width and height as they were, so callers set them to 0 first.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& file, png_uint_32& width, png_uint_32& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  // The format has to be set between the two calls: PNG_IMAGE_SIZE reckons the buffer from it, so
  // a 2 x 2 picture gets 2 * 2 * 3 = 12 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return rgb;
}

// A palette file as it is stored: its indices, rows top first, and its
// palette's entries, read without any of libpng's conversions.
struct Indexed {
  // These defaults also stand for a failed read: -1 is no PNG colour type, so the colour type
  // check in the test catches it.
  png_uint_32 width = 0, height = 0;
  int colourType = -1;
  std::vector<uint8_t> indices, palette;
};

// The place reached in a file held in memory. It does not own the bytes, so the vector has to
// outlive the read.
struct MemoryRead {
  const std::vector<uint8_t>* file;
  std::size_t at = 0;
};

// The read callback has to deliver exactly `size` bytes or not return. png_error does not return:
// it jumps to the setjmp in ReadIndexed, so a file cut short ends there as false.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto& in = *static_cast<MemoryRead*>(png_get_io_ptr(png));
  if (in.at + size > in.file->size()) png_error(png, "past the end");
  std::memcpy(out, in.file->data() + in.at, size);
  in.at += size;
}

// libpng reports errors by longjmp, which runs no destructors. That is why `in` and `out` belong
// to the caller: a jump back here leaves them whole, if perhaps half filled, and the caller clears
// `out`.
bool ReadIndexed(png_structp png, png_infop info, MemoryRead& in, Indexed& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &in, ReadFromMemory);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  // A file without a palette chunk gives 0 here, and out.palette stays empty.
  if (png_get_PLTE(png, info, &entries, &count) != 0)
    for (int i = 0; i < count; ++i)
      out.palette.insert(out.palette.end(), {entries[i].red, entries[i].green, entries[i].blue});
  // The rows belong to libpng and go when the read struct is destroyed, so they are copied out
  // now. Taking `width` bytes from each is right for one byte a pixel, as in an 8-bit palette
  // file.
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < out.height; ++y) out.indices.insert(out.indices.end(), rows[y], rows[y] + out.width);
  return true;
}

// Both paths reach png_destroy_read_struct, as ReadIndexed turns libpng's jump into a return
// value. A failed read gives back a default Indexed, not a partial one.
Indexed DecodedIndexed(const std::vector<uint8_t>& file) {
  Indexed out;
  MemoryRead in{&file};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!ReadIndexed(png, info, in, out)) out = {};
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

TEST(Png, WhatIsWrittenReadsBackAsThePicture) {
  const struct { std::size_t width, height; } sizes[] = {{1, 1}, {320, 200}, {640, 480}, {7, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<uint8_t> rgb(size.width * size.height * 3);
    // The shift keeps rows from being plain repeats. For i = 40 it is 280 ^ 1 = 281, stored as 25.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    const std::vector<uint8_t> file = EncodePng(size.width, size.height, rgb.data());
    png_uint_32 width = 0, height = 0;
    EXPECT_EQ(Decoded(file, width, height), rgb);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(EncodePng(size.width, size.height, rgb.data()), file) << "the same pixels, the same bytes";
  }
}

TEST(Png, APalettePictureKeepsEveryIndexAndItsColour) {
  std::array<uint8_t, kPngPaletteBytes> rgb{};
  // Neighbouring entries and the three channels differ, so a swap of either would show: entry 0 is
  // 255, 254, 253 and entry 1 is 252, 251, 250.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(255 - i % 251);
  const struct { int width, height; } sizes[] = {{1, 1}, {320, 200}, {7, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size.width * size.height));
    // As 37 is odd, each full run of 256 pixels holds every index once, so the 320 x 200 picture
    // uses them all. The shift moves each run on by one: pixel 0 is 0, pixel 256 is 1.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    const std::vector<uint8_t> file = EncodePalettePng(size.width, size.height, pixels, rgb);
    const Indexed read = DecodedIndexed(file);
    EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(read.width, static_cast<png_uint_32>(size.width));
    EXPECT_EQ(read.height, static_cast<png_uint_32>(size.height));
    EXPECT_EQ(read.indices, pixels);
    EXPECT_EQ(read.palette, std::vector<uint8_t>(rgb.begin(), rgb.end())) << "all 256 entries, in order";
    EXPECT_EQ(EncodePalettePng(size.width, size.height, pixels, rgb), file) << "the same pixels, the same bytes";
  }
  // A 3 x 2 picture needs 6 pixels, so 5 is one short. For the 0 x 2 picture below 5 is more than
  // enough, so there the width alone is refused.
  const std::vector<uint8_t> few(5);
  EXPECT_TRUE(EncodePalettePng(3, 2, few, rgb).empty()) << "fewer pixels than the size";
  EXPECT_TRUE(EncodePalettePng(0, 2, few, rgb).empty());
}

TEST(Png, AFileThatCannotBeWrittenLeavesNothing) {
  const auto dir = testing::ScratchDir("png_write");
  const std::vector<uint8_t> rgb(4 * 2 * 3, 200);
  EXPECT_TRUE(WritePng(dir / "shot.png", 4, 2, rgb.data()));
  EXPECT_FALSE(WritePng(dir / "none" / "shot.png", 4, 2, rgb.data()));
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
  // The one file expected is the shot.png of the first, successful write. The failed write may add
  // neither a file nor the missing folder.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary left beside the screenshot";
}

TEST(Screenshot, NamedByItsMomentBesideTheOnesOfTheSameSecondAndAtTheWindowsScale) {
  const auto folder = testing::ScratchDir("screenshot");
  std::tm taken{};
  // tm counts years from 1900 and months from 0, so 127, 0 and 4 give the 20270104 in the names
  // below.
  taken.tm_year = 2027 - 1900;
  taken.tm_mon = 0;
  taken.tm_mday = 4;
  taken.tm_hour = 12;
  const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};  // 2 x 2
  const std::filesystem::path dir = folder / "screenshots";
  EXPECT_EQ(SaveScreenshot(folder, taken, 2, 2, rgb.data(), 1),
            "Screenshot saved to " + (dir / "poprange-20270104-120000.png").string());
  // The same moment again: the first name is taken, so this one gets -2, and the scale of 3 adds a
  // second file whose name ends in -3x.
  EXPECT_EQ(SaveScreenshot(folder, taken, 2, 2, rgb.data(), 3),
            "Screenshot saved to " + (dir / "poprange-20270104-120000-2.png").string() + ", and 3x as large beside it");
  const auto read = [&](const char* name, png_uint_32& width, png_uint_32& height) {
    const std::string file = testing::ReadText(dir / name);
    return Decoded(std::vector<uint8_t>(file.begin(), file.end()), width, height);
  };
  png_uint_32 width = 0, height = 0;
  EXPECT_EQ(read("poprange-20270104-120000-2.png", width, height), rgb);
  const std::vector<uint8_t> large = read("poprange-20270104-120000-2-3x.png", width, height);
  ASSERT_EQ(width, 6u);
  ASSERT_EQ(height, 6u);
  // Each large pixel is traced back by dividing by 3: (4, 1) comes from (1, 0), whose red is 40.
  // Comparing red alone is enough to tell the source pixels apart, as their reds are 10, 40, 70
  // and 100.
  for (std::size_t y = 0; y < 6; ++y)
    for (std::size_t x = 0; x < 6; ++x)
      EXPECT_EQ(large[(y * 6 + x) * 3], rgb[((y / 3) * 2 + x / 3) * 3])
          << "each pixel a 3 x 3 square at " << x << "," << y;
  EXPECT_FALSE(std::filesystem::exists(dir / "poprange-20270104-120000-3x.png")) << "at 1x nothing beside it";
}

}  // namespace
}  // namespace poprange
