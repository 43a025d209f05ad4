// The picture scaled straight into a window's own pixels, for machines
// whose graphics are drawn in software anyway: there a GPU texture and its
// stretch cost far more than writing the pixels once. Plain arithmetic, no
// SDL, so the tests can pin it.
#pragma once

#include <cstdint>

#include "platform/picture.hpp"
#include "platform/screen_layout.hpp"

namespace poprange {

// 32-bit pixels, `pitch` words a row.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
};

// Draws the picture through `lut` onto rect (which lies inside the target).
// Whole multiples repeat every pixel alike; `prescale`, when above 0, is the
// 4:3 view's whole enlargement before its rows are stretched smoothly to
// rect, as the accelerated path filters its enlargement; anything else
// takes the nearest pixel.
void DrawScaled(const Picture& picture, const uint32_t* lut, const PixelTarget& target, const PictureRect& rect,
                int prescale);

// Fills the target outside rect with black (all of it when rect is empty).
void ClearAround(const PixelTarget& target, const PictureRect& rect);

}  // namespace poprange
