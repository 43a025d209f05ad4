// Writes 256-colour BMP pictures: the shipped sheets, the theme kit and test
// fixtures all come out of here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace poprange {

// 256 entries of red, green, blue with 8 bits each.
inline constexpr std::size_t kBmpPaletteBytes = 256 * 3;

// The file's bytes: the 14-byte file header, the 40-byte information header,
// a 256-entry colour table (blue, green, red, 0), then the rows bottom row
// first, each padded to a multiple of 4 bytes. pixels holds width x height
// palette indices, top row first. The same input always gives the same bytes.
std::vector<uint8_t> EncodeBmp(int width, int height, std::span<const uint8_t> pixels,
                               std::span<const uint8_t, kBmpPaletteBytes> rgb);

// Writes through a temporary beside path; false (and path untouched) on failure.
bool WriteBmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
              std::span<const uint8_t, kBmpPaletteBytes> rgb);

}  // namespace poprange
