// PNG files, written with libpng the one way: screenshots in 8-bit RGB, and
// the theme kit's template and converted sheets in palette colour (8 bits a
// pixel). The same pixels always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace poprange {

// A palette's 256 entries, red, green and blue each.
inline constexpr std::size_t kPngPaletteBytes = 256 * 3;

// rgb holds width x height pixels of 3 bytes, top row first. The file's
// bytes; empty when libpng cannot make them.
std::vector<uint8_t> EncodePng(std::size_t width, std::size_t height, const uint8_t* rgb);
// Writes through a temporary beside path; false (and path untouched) on failure.
bool WritePng(const std::filesystem::path& path, std::size_t width, std::size_t height, const uint8_t* rgb);

// pixels holds width x height palette indices, top row first; rgb the 256
// entries in order, so every index keeps its colour. No transparency chunk:
// index 0 is transparent by the game's rule, not by the file's. Empty when
// the pixels are too few or libpng fails.
std::vector<uint8_t> EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                                      std::span<const uint8_t, kPngPaletteBytes> rgb);
// Writes through a temporary beside path; false (and path untouched) on failure.
bool WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t, kPngPaletteBytes> rgb);

}  // namespace poprange
