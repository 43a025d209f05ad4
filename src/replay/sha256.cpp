/*
 * Computes the SHA-256 digest of bytes fed in pieces of any size, of a string or of a file. Update
 * cuts the input into blocks of 64 bytes, keeping an unfinished one in buffer_, and Blocks mixes
 * them into state_, with the processor's SHA instructions where CPUID reports them and with Block
 * otherwise; both ways give the same digest. Finish pads through Update and so changes the state,
 * which means an object gives one digest and takes no more input after it.
 */
#include "replay/sha256.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "files/path_text.hpp"

// Where the processor has the SHA instructions (x86-64 since about 2017),
// they do the rounds: a sheet is hashed for every game and every check.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define POPRANGE_SHA_NI 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace poprange {

namespace {

// Both ways of hashing read this table by position: Block one entry a round, FourRounds four
// entries from 4 * group on.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, because a shift by 32 is undefined; the calls here use 2 to 25.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#if defined(POPRANGE_SHA_NI)

// CPUID itself: not every compiler's __builtin_cpu_supports knows "sha".
bool HaveShaInstructions() {
  // CPUID is asked on the first call only; the static keeps the answer, and its initialisation is
  // thread-safe.
  static const bool have = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSE4_1) == 0) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
  }();
  return have;
}

// Lets the compiler use these instructions in the marked functions alone, while the rest of the
// program still runs on processors without them. The marked functions may therefore run only after
// HaveShaInstructions has said yes.
#define POPRANGE_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Four rounds: the message words with their constants, two rounds at a time.
POPRANGE_SHA_TARGET inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group) {
  const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * group));
  const __m128i wk = _mm_add_epi32(words, k);
  // The instruction does two rounds and returns the new ABEF; the old ABEF serves as the new CDGH.
  // So the first result lands in cdgh, and after the second call both names are right again. The
  // shuffle by 0x0E brings the upper two words of wk down, where the instruction reads them.
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

// The processor's SHA-256 rounds, `count` blocks of 64 bytes. The state is
// held as the instructions want it: A, B, E, F in one register and C, D,
// G, H in the other.
POPRANGE_SHA_TARGET void ShaBlocks(std::array<uint32_t, 8>& state, const uint8_t* p, std::size_t count) {
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
  // Register names read from the highest word to the lowest. DCBA becomes CDAB and HGFE becomes
  // EFGH; the upper half of EFGH under the lower half of CDAB then makes ABEF, and the two halves
  // left over make CDGH.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  // Each 32-bit word of the block is big-endian.
  const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  for (; count > 0; --count, p += 64) {
    // Kept because a block's result is added to the state it started from, as Block does at its
    // end.
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), bigEndian);
      // Unrolled, so that the four message registers stay registers.
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
      // Groups 0 to 3 use the block's own 16 words. From group 4 on, the oldest of the four
      // registers is overwritten with the next four words: at group 4, w[0] goes from words 0-3 to
      // words 16-19.
      if (group >= 4) {
        // w[t] = s1(w[t-2]) + w[t-7] + s0(w[t-15]) + w[t-16], four at a time.
        __m128i& next = w[group % 4];
        const __m128i& last = w[(group + 3) % 4];
        // At group 4, last holds words 12-15 and w[2] words 8-11; shifted by one word they give
        // 9-12, which are w[t-7] for t = 16 to 19.
        const __m128i seventh = _mm_alignr_epi8(last, w[(group + 2) % 4], 4);
        // msg1 adds s0(w[t-15]) to w[t-16], and msg2 adds s1(w[t-2]). Words 18 and 19 need words
        // 16 and 17, which msg2 works out within the same instruction.
        next = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(next, w[(group + 1) % 4]), seventh), last);
      }
      FourRounds(abef, cdgh, w[group % 4], group);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the reordering from the top: ABEF turns into FEBA and CDGH into DCHG, and their halves
  // are joined to DCBA and HGFE, the order of state_.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#endif

}  // namespace

void Sha256::Blocks(const uint8_t* blocks, std::size_t count) {
#if defined(POPRANGE_SHA_NI)
  if (HaveShaInstructions()) return ShaBlocks(state_, blocks, count);
#endif
  for (; count > 0; --count, blocks += 64) Block(blocks);
}

void Sha256::Block(const uint8_t* block) {
  std::array<uint32_t, 64> w;
  // Built by shifts, so the result does not depend on the machine's byte order: bytes 61 62 63 80
  // in hex give 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
           uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The eight values move along by one name; only e and a get new content. The order of these
    // lines matters, as each one reads a value the next overwrites.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Update(const uint8_t* bytes, std::size_t size) {
  length_ += size;
  while (size > 0) {
    // Whole blocks are hashed straight from the caller's memory, but only while nothing is
    // buffered, or they would overtake the bytes that wait. After 100 bytes 36 are buffered; 50
    // more first fill that block with 28 and leave 22.
    if (buffered_ == 0 && size >= 64) {
      const std::size_t blocks = size / 64;
      Blocks(bytes, blocks);
      bytes += 64 * blocks;
      size -= 64 * blocks;
      continue;
    }
    const std::size_t n = std::min(size, 64 - buffered_);
    std::copy(bytes, bytes + n, buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
    buffered_ += n;
    bytes += n;
    size -= n;
    if (buffered_ == 64) {
      Blocks(buffer_.data(), 1);
      // Emptied as soon as it is full, so buffered_ is below 64 whenever Update returns, which the
      // padding in Finish counts on.
      buffered_ = 0;
    }
  }
}

Sha256Digest Sha256::Finish() {
  // Taken before the padding, because Update adds the padding to length_ too.
  const uint64_t bits = length_ * 8;
  // A one bit, zeros up to 56 bytes into a block, then the length in bits.
  static constexpr uint8_t kPad[64] = {0x80};
  // With 3 bytes buffered this adds 53, with 60 it adds 60 and ends 56 bytes into the next block.
  // The count runs from 1, at 55 buffered, to 64, at 56, so the one bit always goes in and kPad is
  // never overrun.
  Update(kPad, buffered_ < 56 ? 56 - buffered_ : 120 - buffered_);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  // These 8 bytes complete the block, so Update hashes it and state_ is final.
  Update(tail, 8);
  Sha256Digest digest;
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 sha;
  sha.Update(bytes);
  return sha.Finish();
}

std::optional<Sha256Digest> Sha256OfFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + PathText(path) + " (" + std::generic_category().message(errno) + ")";
    return std::nullopt;
  }
  Sha256 sha;
  std::vector<char> chunk(64 * 1024);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and sets the stream's fail state, yet gcount still
    // gives the bytes it got. They are hashed before the loop's test ends it; an empty file gives
    // the digest of no bytes.
    sha.Update(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
  }
  // Reaching the end of the file sets eof and fail but not bad, so this tells a read error from a
  // normal end.
  if (in.bad()) {
    error = "reading " + PathText(path) + " failed";
    return std::nullopt;
  }
  return sha.Finish();
}

}  // namespace poprange
