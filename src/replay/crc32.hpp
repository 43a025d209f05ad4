// The CRC-32 of traces and recording checks (zlib's polynomial and values).
// A trace hashes whole pictures every frame, so where the processor has
// 512-bit carry-less multiplies the bytes are folded 256 at a time; elsewhere
// libdeflate's folding code (zlib's where the build lacks it) does the work.
#pragma once

#include <cstddef>
#include <cstdint>

namespace poprange {

// The CRC-32 of `size` bytes at `data`, continuing from `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

// The same values by the library alone, whatever the processor has.
uint32_t Crc32ByLibrary(uint32_t crc, const void* data, std::size_t size);
// Whether Crc32 folds with the processor's 512-bit multiplies.
bool Crc32IsWide();

}  // namespace poprange
