// Any picture in a file the game knows, palette or true colour, as colours:
// what the theme kit's converter starts from. The game itself reads only
// palette sheets (sheet_decoder.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/sheet_decoder.hpp"

namespace poprange {

struct ColourPicture {
  bool usable = false;
  int width = 0, height = 0;
  // A palette picture keeps its indices and palette, as the game reads them.
  bool paletted = false;
  DecodedSheet sheet;
  // Otherwise red, green, blue and alpha a pixel, top row first.
  std::vector<uint8_t> rgba;
  bool seeThrough = false;  // some pixel's alpha is below half
  std::string reason;       // when not usable: completes "The file NAME "
};

// Palette BMPs and PNGs as DecodeSheet reads them; BMPs of 16, 24 or 32 bits
// (plain or with bit fields) and PNGs of every other kind in colour.
ColourPicture ReadColourPicture(std::span<const uint8_t> file);

}  // namespace poprange
