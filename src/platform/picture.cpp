/*
 * Looks up each pixel's index in the picture's palette and writes three widened bytes, so a
 * component of 42 comes out as 170.
 */
#include "platform/picture.hpp"

namespace poprange {

void PictureRgb(const Picture& picture, uint8_t* out) {
  const std::size_t n = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  for (std::size_t i = 0; i < n; ++i) {
    const Rgb6 c = (*picture.palette)[picture.pixels[i]];
    out[3 * i] = Expand6(c.r);
    out[3 * i + 1] = Expand6(c.g);
    out[3 * i + 2] = Expand6(c.b);
  }
}

}  // namespace poprange
