// Palette indices to a screen's 32-bit pixels: one table look-up a pixel,
// the table made again only when the palette changes. No port's library
// here, so the benchmark can time it on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/picture.hpp"

namespace poprange {

enum class PixelWords : uint8_t {
  Argb,  // alpha in the top byte, blue in the lowest (SDL's ARGB8888)
  Rgba,  // the bytes red, green, blue, alpha in memory (a canvas's ImageData)
};

// The palette as opaque words, 6-bit components widened so 63 is full
// brightness.
inline void BuildPaletteTable(const Palette& palette, PixelWords order, uint32_t* lut) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb6 c = palette[i];
    const uint32_t r = Expand6(c.r), g = Expand6(c.g), b = Expand6(c.b);
    lut[i] = order == PixelWords::Argb ? 0xFF000000u | r << 16 | g << 8 | b : 0xFF000000u | b << 16 | g << 8 | r;
  }
}

// __restrict: the compiler may then keep the table in registers and unroll.
inline void ConvertIndexed(const uint8_t* __restrict src, std::size_t n, const uint32_t* __restrict lut,
                           uint32_t* __restrict dst) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = lut[src[i]];
}

class PaletteTable {
 public:
  explicit PaletteTable(PixelWords order) : order_(order) {}

  // The table for a palette, made again only when the palette changes.
  const uint32_t* For(const Palette& palette) {
    if (!valid_ || palette_ != palette) {
      palette_ = palette;
      BuildPaletteTable(palette_, order_, lut_.data());
      valid_ = true;
    }
    return lut_.data();
  }

  // The picture's pixels into rows of `pitch` words from dst.
  void Convert(const Picture& picture, uint32_t* dst, std::size_t pitch) {
    const uint32_t* lut = For(*picture.palette);
    const auto w = static_cast<std::size_t>(picture.width), h = static_cast<std::size_t>(picture.height);
    if (pitch == w) return ConvertIndexed(picture.pixels, w * h, lut, dst);
    for (std::size_t y = 0; y < h; ++y) ConvertIndexed(picture.pixels + y * w, w, lut, dst + y * pitch);
  }

 private:
  PixelWords order_;
  std::array<uint32_t, 256> lut_{};
  Palette palette_{};
  bool valid_ = false;
};

}  // namespace poprange
