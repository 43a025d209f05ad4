/*
 * Turns pixels in memory into PNG files, either in full colour or with a 256-colour palette. Both
 * kinds go through Encode, which has libpng write into a vector, and the result is then put on the
 * disk whole by ReplaceFileContents. An empty vector stands for failure all along this path, so a
 * picture that could not be encoded never replaces an existing file.
 */
#include "files/png.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <string_view>

#include "files/replacement.hpp"

namespace poprange {

namespace {

// libpng hands over the file in pieces, in order; the vector comes back through the pointer given
// to png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
  auto& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out.insert(out.end(), data, data + size);
}

// Passed because a null flush function would make libpng use its own, which takes the pointer for
// a FILE.
void NoFlush(png_structp) {}

// What a file holds: its size, its kind of colour and, for palette colour,
// the palette.
struct PngShape {
  std::size_t width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  // Only borrowed: the array must outlive the call to Encode.
  const png_color* palette = nullptr;  // 256 entries
};

// Writes the whole file into out; false when libpng gave up. Kept apart from
// anything with a destructor, for the longjmp.
bool WriteRows(png_structp png, png_infop info, std::vector<uint8_t>& out, const PngShape& shape, png_bytepp rows) {
  // An error inside libpng jumps back to this line with a value other than zero, and so returns
  // false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(shape.width), static_cast<png_uint_32>(shape.height), 8,
               shape.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (shape.palette != nullptr) png_set_PLTE(png, info, shape.palette, 256);
  // A game's picture is runs of few colours: unfiltered rows pack best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// bytesPerPixel bytes a pixel, rows top first.
std::vector<uint8_t> Encode(const PngShape& shape, const uint8_t* pixels, std::size_t bytesPerPixel) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(shape.height);
  // Rows lie without padding: at 320 pixels of 3 bytes a row takes 960, so row 2 starts at byte
  // 1920.
  for (std::size_t y = 0; y < shape.height; ++y)
    rows[y] = const_cast<png_bytep>(pixels + y * shape.width * bytesPerPixel);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WriteRows(png, info, out, shape, rows.data());
  // Runs after success and failure alike, and accepts an info that was never made.
  png_destroy_write_struct(&png, &info);
  // Pieces written before an error are dropped, so half a picture is not returned.
  if (!written) out.clear();
  return out;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  return ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).empty();
}

}  // namespace

// rgb must hold width * height * 3 bytes; no size comes with it to check.
std::vector<uint8_t> EncodePng(std::size_t width, std::size_t height, const uint8_t* rgb) {
  return Encode({width, height, PNG_COLOR_TYPE_RGB, nullptr}, rgb, 3);
}

bool WritePng(const std::filesystem::path& path, std::size_t width, std::size_t height, const uint8_t* rgb) {
  return WriteFile(path, EncodePng(width, height, rgb));
}

std::vector<uint8_t> EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                                      std::span<const uint8_t, kPngPaletteBytes> rgb) {
  // Widened before multiplying: 70000 by 70000 would overflow an int. Too few pixels give the
  // empty result.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  std::array<png_color, 256> palette{};
  // Colour 2, for example, is made of bytes 6, 7 and 8.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  return Encode(
      {static_cast<std::size_t>(width), static_cast<std::size_t>(height), PNG_COLOR_TYPE_PALETTE, palette.data()},
      pixels.data(), 1);
}

bool WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t, kPngPaletteBytes> rgb) {
  return WriteFile(path, EncodePalettePng(width, height, pixels, rgb));
}

}  // namespace poprange
