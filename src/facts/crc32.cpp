#include "facts/crc32.hpp"

#include <array>
#include <cstring>

#if defined(POPRANGE_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define POPRANGE_WIDE_CRC 1
#include <immintrin.h>
#endif

namespace poprange {

namespace {

uint32_t LibraryCrc32(uint32_t crc, const void* data, std::size_t size) {
  // Both libraries answer a null buffer with their starting value, not crc.
  if (size == 0) return crc;
#if defined(POPRANGE_HAVE_LIBDEFLATE)
  return libdeflate_crc32(crc, data, size);
#else
  // zlib takes at most a uInt at a time.
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    value = crc32(value, bytes, n);
    bytes += n;
    size -= n;
  }
  return static_cast<uint32_t>(value);
#endif
}

#if defined(POPRANGE_WIDE_CRC)

// The register after `size` bytes, without the inversions at either end.
constexpr std::array<uint32_t, 256> kByteTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t BytewiseRegister(uint32_t reg, const uint8_t* p, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) reg = kByteTable[(reg ^ p[k]) & 0xFFu] ^ (reg >> 8);
  return reg;
}

// Folding multipliers, bit-reflected: x^(D+32) and x^(D-32) mod the
// polynomial, for a 128-bit lane carried D bits forward.
constexpr uint64_t kFold2048Lo = 0x11542778aULL, kFold2048Hi = 0x1322d1430ULL;
constexpr uint64_t kFold512Lo = 0x154442bd4ULL, kFold512Hi = 0x1c6e41596ULL;
constexpr uint64_t kFold384Lo = 0x3db1ecdcULL, kFold384Hi = 0x174359406ULL;
constexpr uint64_t kFold256Lo = 0xf1da05aaULL, kFold256Hi = 0x15a546366ULL;
constexpr uint64_t kFold128Lo = 0x1751997d0ULL, kFold128Hi = 0xccaa009eULL;

#define POPRANGE_WIDE_TARGET __attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1")))

POPRANGE_WIDE_TARGET inline __m512i Fold512(__m512i lanes, __m512i by, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, by, 0x00), _mm512_clmulepi64_epi128(lanes, by, 0x11),
                                   next, 0x96);
}

POPRANGE_WIDE_TARGET inline __m128i Fold128(__m128i lane, __m128i by, __m128i next) {
  return _mm_ternarylogic_epi64(_mm_clmulepi64_si128(lane, by, 0x00), _mm_clmulepi64_si128(lane, by, 0x11), next, 0x96);
}

// GCC 12's plain broadcast and extract read an undefined register and warn.
POPRANGE_WIDE_TARGET inline __m512i Repeated(uint64_t lo, uint64_t hi) {
  const auto l = static_cast<int64_t>(lo), h = static_cast<int64_t>(hi);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

template <int kLane>
POPRANGE_WIDE_TARGET inline __m128i Lane(__m512i v) {
  return _mm512_maskz_extracti32x4_epi32(0xF, v, kLane);
}

// Where the kernel's bytes come from: a message as it is, a message copied
// on the way (read once for both), or the difference of two (the CRC's
// change, read in one pass).
struct Plain {
  const uint8_t* from;
  POPRANGE_WIDE_TARGET __m512i Wide(std::size_t at) const { return _mm512_loadu_si512(from + at); }
  POPRANGE_WIDE_TARGET __m128i Narrow(std::size_t at) const {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
  }
  uint8_t Byte(std::size_t at) const { return from[at]; }
};

struct Moved {
  const uint8_t* from;
  uint8_t* to;
  POPRANGE_WIDE_TARGET __m512i Wide(std::size_t at) const {
    const __m512i v = _mm512_loadu_si512(from + at);
    _mm512_storeu_si512(to + at, v);
    return v;
  }
  POPRANGE_WIDE_TARGET __m128i Narrow(std::size_t at) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
    return v;
  }
  uint8_t Byte(std::size_t at) const { return to[at] = from[at]; }
};

struct Difference {
  const uint8_t* before;
  const uint8_t* after;
  POPRANGE_WIDE_TARGET __m512i Wide(std::size_t at) const {
    return _mm512_xor_si512(_mm512_loadu_si512(before + at), _mm512_loadu_si512(after + at));
  }
  POPRANGE_WIDE_TARGET __m128i Narrow(std::size_t at) const {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + at)));
  }
  uint8_t Byte(std::size_t at) const { return static_cast<uint8_t>(before[at] ^ after[at]); }
};

// Four 512-bit registers carry 256 bytes a round; each 128-bit lane is folded
// onto the data the same lane meets next. At least 256 bytes.
template <typename Source>
POPRANGE_WIDE_TARGET uint32_t WideCrc32(uint32_t crc, const Source& in, std::size_t size) {
  const __m512i by2048 = Repeated(kFold2048Lo, kFold2048Hi);
  const __m512i by512 = Repeated(kFold512Lo, kFold512Hi);
  __m512i x0 = _mm512_xor_si512(in.Wide(0), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(~crc))));
  __m512i x1 = in.Wide(64);
  __m512i x2 = in.Wide(128);
  __m512i x3 = in.Wide(192);
  std::size_t at = 256;
  for (; size - at >= 256; at += 256) {
    x0 = Fold512(x0, by2048, in.Wide(at));
    x1 = Fold512(x1, by2048, in.Wide(at + 64));
    x2 = Fold512(x2, by2048, in.Wide(at + 128));
    x3 = Fold512(x3, by2048, in.Wide(at + 192));
  }
  x1 = Fold512(x0, by512, x1);
  x2 = Fold512(x1, by512, x2);
  x3 = Fold512(x2, by512, x3);
  for (; size - at >= 64; at += 64) x3 = Fold512(x3, by512, in.Wide(at));
  // The four lanes onto the last: 384, 256 and 128 bits forward, the last as it is.
  const __m512i byLane =
      _mm512_set_epi64(0, 0, static_cast<int64_t>(kFold128Hi), kFold128Lo, static_cast<int64_t>(kFold256Hi), kFold256Lo,
                       static_cast<int64_t>(kFold384Hi), kFold384Lo);
  const __m512i folded =
      _mm512_xor_si512(_mm512_clmulepi64_epi128(x3, byLane, 0x00), _mm512_clmulepi64_epi128(x3, byLane, 0x11));
  __m128i lane = _mm_ternarylogic_epi64(Lane<0>(folded), Lane<1>(folded), Lane<2>(folded), 0x96);
  lane = _mm_xor_si128(lane, Lane<3>(x3));
  const __m128i by128 = _mm_set_epi64x(static_cast<int64_t>(kFold128Hi), kFold128Lo);
  for (; size - at >= 16; at += 16) lane = Fold128(lane, by128, in.Narrow(at));
  // What is left is congruent to all that came before it: 16 bytes and the
  // tail through the table.
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), lane);
  uint32_t reg = BytewiseRegister(0, last, sizeof last);
  for (; at < size; ++at) reg = kByteTable[(reg ^ in.Byte(at)) & 0xFFu] ^ (reg >> 8);
  return ~reg;
}

bool HaveWideCrc() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("vpclmulqdq") &&
                           __builtin_cpu_supports("pclmul");
  return have;
}

// a times b modulo the polynomial, both reflected, by one carry-less
// multiply: the 63-bit product shifted up one is the product reflected in
// 64 bits, whose low half (x^32 and up) the register takes down by four
// zero bytes, and whose high half is the rest.
__attribute__((target("pclmul,sse4.1"))) uint32_t CarrylessMultiplyModP(uint32_t a, uint32_t b) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
  const auto wide = static_cast<uint64_t>(_mm_cvtsi128_si64(product)) << 1;
  auto reg = static_cast<uint32_t>(wide);
  for (int k = 0; k < 4; ++k) reg = kByteTable[reg & 0xFFu] ^ (reg >> 8);
  return reg ^ static_cast<uint32_t>(wide >> 32);
}

#endif

// Reflected: bit 31 is x^0, bit 0 is x^31.
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
    product ^= b & (0u - static_cast<uint32_t>((a & bit) != 0));
    b = (b >> 1) ^ (kPolynomial & (0u - (b & 1u)));  // b times x
  }
  return product;
}

// x^(8 d 256^k) modulo the polynomial for each byte d of a count of zeros,
// k its place: a shift across a screen (under 2^16 bytes) is two multiplies.
using ShiftTable = std::array<std::array<uint32_t, 256>, 8>;
constexpr ShiftTable kShiftByByte = [] {
  ShiftTable table{};
  uint32_t step = 0x80000000u >> 8;  // x^8
  for (auto& place : table) {
    place[0] = 0x80000000u;  // 1
    for (std::size_t d = 1; d < place.size(); ++d) place[d] = MultiplyModP(place[d - 1], step);
    step = MultiplyModP(place[255], step);  // x^(8 * 256^(k + 1))
  }
  return table;
}();

}  // namespace

uint32_t Crc32Extend(uint32_t reg, uint64_t zeros) {
#if defined(POPRANGE_WIDE_CRC)
  if (HaveWideCrc()) {
    for (std::size_t k = 0; zeros != 0; ++k, zeros >>= 8)
      if ((zeros & 0xFFu) != 0) reg = CarrylessMultiplyModP(reg, kShiftByByte[k][zeros & 0xFFu]);
    return reg;
  }
#endif
  for (std::size_t k = 0; zeros != 0; ++k, zeros >>= 8)
    if ((zeros & 0xFFu) != 0) reg = MultiplyModP(reg, kShiftByByte[k][zeros & 0xFFu]);
  return reg;
}

uint32_t Crc32Change(const void* before, const void* after, std::size_t size, uint64_t following) {
  // Started from all ones, Crc32 gives each register inverted; the two
  // inversions cancel, and the register of the two's difference is theirs.
#if defined(POPRANGE_WIDE_CRC)
  if (size >= 256 && HaveWideCrc()) {
    const Difference both{static_cast<const uint8_t*>(before), static_cast<const uint8_t*>(after)};
    return Crc32Extend(~WideCrc32(0xFFFFFFFFu, both, size), following);
  }
#endif
  const uint32_t delta = Crc32(0xFFFFFFFFu, before, size) ^ Crc32(0xFFFFFFFFu, after, size);
  return Crc32Extend(delta, following);
}

uint32_t Crc32(uint32_t crc, const void* data, std::size_t size) {
#if defined(POPRANGE_WIDE_CRC)
  if (size >= 256 && HaveWideCrc()) return WideCrc32(crc, Plain{static_cast<const uint8_t*>(data)}, size);
#endif
  return LibraryCrc32(crc, data, size);
}

uint32_t Crc32Copy(uint32_t crc, void* to, const void* from, std::size_t size) {
#if defined(POPRANGE_WIDE_CRC)
  if (size >= 256 && HaveWideCrc())
    return WideCrc32(crc, Moved{static_cast<const uint8_t*>(from), static_cast<uint8_t*>(to)}, size);
#endif
  std::memcpy(to, from, size);
  return LibraryCrc32(crc, to, size);
}

uint32_t Crc32ByLibrary(uint32_t crc, const void* data, std::size_t size) { return LibraryCrc32(crc, data, size); }

bool Crc32IsWide() {
#if defined(POPRANGE_WIDE_CRC)
  return HaveWideCrc();
#else
  return false;
#endif
}

}  // namespace poprange
