#include "files/png.hpp"

#include <png.h>

#include <csetjmp>

#include "files/replacement.hpp"

namespace poprange {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
  auto& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out.insert(out.end(), data, data + size);
}

void NoFlush(png_structp) {}

// Writes the whole file into out; false when libpng gave up. Kept apart from
// anything with a destructor, for the longjmp.
bool WriteRows(png_structp png, png_infop info, std::vector<uint8_t>& out, std::size_t width, std::size_t height,
               png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A game's picture is runs of few colours: unfiltered rows pack best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(std::size_t width, std::size_t height, const uint8_t* rgb) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgb + y * width * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WriteRows(png, info, out, width, height, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) out.clear();
  return out;
}

bool WritePng(const std::filesystem::path& path, std::size_t width, std::size_t height, const uint8_t* rgb) {
  const std::vector<uint8_t> bytes = EncodePng(width, height, rgb);
  if (bytes.empty()) return false;
  return ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).empty();
}

}  // namespace poprange
