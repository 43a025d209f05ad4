// The CRC-32 of traces and recording checks (zlib's polynomial and values),
// of every frame shown: the put onto the display works it out on the way
// when a recording asks. Where the processor has 512-bit carry-less
// multiplies the bytes are folded 256 at a time; elsewhere libdeflate's
// folding code (zlib's where the build lacks it) does the work.
#pragma once

#include <cstddef>
#include <cstdint>

namespace poprange {

// The CRC-32 of `size` bytes at `data`, continuing from `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

// Copies `size` bytes from `from` to `to` (which do not overlap) and gives
// their CRC-32 as Crc32 would, reading them once for both.
uint32_t Crc32Copy(uint32_t crc, void* to, const void* from, std::size_t size);

// The same values by the library alone, whatever the processor has.
uint32_t Crc32ByLibrary(uint32_t crc, const void* data, std::size_t size);
// The register (the CRC without its inversions) of a message followed by
// `zeros` zero bytes more: the register times x^(8 zeros) modulo the
// polynomial. CRC-32 is linear, so a change anywhere in a long message can be
// carried to its end by this instead of hashing the rest again.
uint32_t Crc32Extend(uint32_t reg, uint64_t zeros);
// What the CRC-32 of a message gains (XOR it in) when its `size` bytes at
// some place change from `before` to `after`, `following` bytes from its end.
uint32_t Crc32Change(const void* before, const void* after, std::size_t size, uint64_t following);

// Whether Crc32 folds with the processor's 512-bit multiplies.
bool Crc32IsWide();

}  // namespace poprange
