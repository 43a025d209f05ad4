// Writes palette PNG pictures (PNG's indexed colour, 8 bits a pixel): the
// theme kit's template and converted sheets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "graphics/bmp_writer.hpp"

namespace poprange {

// pixels holds width x height palette indices, top row first; rgb the 256
// entries in order, so every index keeps its colour. No transparency chunk:
// index 0 is transparent by the game's rule, not by the file's. The same
// input always gives the same bytes; empty when libpng fails.
std::vector<uint8_t> EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                                      std::span<const uint8_t, kBmpPaletteBytes> rgb);

// Writes through a temporary beside path; false (and path untouched) on failure.
bool WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t, kBmpPaletteBytes> rgb);

}  // namespace poprange
