// Screenshots as PNG files, 8-bit RGB, written with libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace poprange {

// The PNG file's bytes; the same pixels always give the same bytes. Empty
// when libpng cannot make them.
std::vector<uint8_t> EncodePng(std::size_t width, std::size_t height, const uint8_t* rgb);
// Writes through a temporary beside path; false (and path untouched) on failure.
bool WritePng(const std::filesystem::path& path, std::size_t width, std::size_t height, const uint8_t* rgb);

}  // namespace poprange
