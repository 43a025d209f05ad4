/*
 * Carries a running CRC-32 on over a buffer, the build choosing libdeflate's single call or zlib's
 * loop.
 */
#include "replay/crc32.hpp"

#if defined(POPRANGE_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace poprange {

uint32_t Crc32(uint32_t crc, const void* data, std::size_t size) {
#if defined(POPRANGE_HAVE_LIBDEFLATE)
  return libdeflate_crc32(crc, data, size);
#else
  // zlib takes at most a uInt at a time.
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong value = crc;
  // Empty input never reaches zlib, whose crc32 returns 0 for a null pointer instead of the
  // running value.
  while (size > 0) {
    const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    value = crc32(value, bytes, n);
    bytes += n;
    size -= n;
  }
  return static_cast<uint32_t>(value);
#endif
}

}  // namespace poprange
