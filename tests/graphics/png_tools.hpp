// Palette PNG files for the tests, written with libpng.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "graphics/bmp_tools.hpp"

namespace poprange::testing {

struct PngLayout {
  int bitDepth = 8;  // 1, 2, 4 or 8 for palettes; the picture's indices must fit
  // Other types store each pixel's index in every channel.
  int colourType = PNG_COLOR_TYPE_PALETTE;
  bool interlaced = false;
  std::vector<uint8_t> transparency = {};  // a tRNS chunk's alpha values, when not empty
};

namespace detail {
inline void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
inline void FlushPng(png_structp) {}

// libpng jumps back here on an error; nothing in this frame needs destroying.
inline bool WritePngRows(png_structp png, png_infop info, const Picture& p, const PngLayout& l, png_colorp colours,
                         png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.rows), l.bitDepth, l.colourType,
               l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (l.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, colours, static_cast<int>(p.palette.size()));
  if (!l.transparency.empty())
    png_set_tRNS(png, info, l.transparency.data(), static_cast<int>(l.transparency.size()), nullptr);
  // Indices past a short palette are written as they are: tests need them.
  png_set_check_for_invalid_index(png, 0);
  png_write_info(png, info);
  if (l.colourType == PNG_COLOR_TYPE_PALETTE) png_set_packing(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}
}  // namespace detail

// The picture as a palette PNG with its palette; empty if libpng fails.
inline std::vector<uint8_t> EncodePng(const Picture& p, const PngLayout& l = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_color> colours;
  for (const Colour& c : p.palette) colours.push_back({c.r, c.g, c.b});
  // Bytes a pixel as libpng takes them: one for palettes (it packs them).
  std::size_t bytes = 1;
  if (l.colourType != PNG_COLOR_TYPE_PALETTE) {
    const int channels = l.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : l.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : l.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
    bytes = static_cast<std::size_t>(channels * l.bitDepth / 8);
  }
  std::vector<uint8_t> pixels;
  for (uint8_t v : p.pixels) pixels.insert(pixels.end(), bytes, v);
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(p.rows));
  for (int y = 0; y < p.rows; ++y) rows.push_back(pixels.data() + static_cast<std::size_t>(y * p.width) * bytes);
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &out, detail::AppendPng, detail::FlushPng);
    ok = detail::WritePngRows(png, info, p, l, colours.data(), rows.data());
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) out.clear();
  return out;
}

}  // namespace poprange::testing
