// The CRC-32 of traces and recording checks (zlib's polynomial and values),
// computed with libdeflate's folding code where the build has it: a trace
// hashes two whole pictures every frame, and zlib's table code made that
// most of a frame's cost.
#pragma once

#include <cstddef>
#include <cstdint>

namespace poprange {

// The CRC-32 of `size` bytes at `data`, continuing from `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

}  // namespace poprange
