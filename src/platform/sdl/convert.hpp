// Palette indices to the window texture's 32-bit pixels: one table look-up a
// pixel. No SDL here, so the benchmark can time it on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/picture.hpp"

namespace poprange::sdl {

// The palette as opaque ARGB8888 words (alpha in the top byte, blue in the
// lowest), 6-bit components widened so 63 is full brightness.
inline void BuildArgbTable(const Palette& palette, uint32_t* lut) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb6 c = palette[i];
    lut[i] = 0xFF000000u | static_cast<uint32_t>(Expand6(c.r)) << 16 | static_cast<uint32_t>(Expand6(c.g)) << 8 |
             static_cast<uint32_t>(Expand6(c.b));
  }
}

// __restrict: the compiler may then keep the table in registers and unroll.
inline void ConvertIndexed(const uint8_t* __restrict src, std::size_t n, const uint32_t* __restrict lut,
                           uint32_t* __restrict dst) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = lut[src[i]];
}

}  // namespace poprange::sdl
