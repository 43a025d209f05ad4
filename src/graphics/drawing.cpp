#include "graphics/drawing.hpp"

#include <algorithm>
#include <cstring>

#include "facts/crc32.hpp"

// 64-bit x86 always has SSE2; elsewhere the rows go word by word.
#if defined(__SSE2__) && defined(__x86_64__)
#define POPRANGE_ROWS_SSE2 1
#include <emmintrin.h>
#endif

namespace poprange {

namespace {

// Pixels of a row drawn over what the screen holds, the transparent colour
// left out: out[k] = from[k], or under[k] where from[k] is transparent.
// With SSE2 a block of 16 is one compare and select, whatever the
// optimiser does: left to itself, -O3 turned these loops into code that
// built the words byte by byte, several times slower than -O2's. Elsewhere,
// blocks of 16 let the compiler vectorise the select; a bank never shares
// memory with a screen, hence restrict.
#if defined(POPRANGE_ROWS_SSE2)
inline __m128i Select16(const uint8_t* under, const uint8_t* from, uint8_t transparent) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under));
  const __m128i clear = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(transparent)));
  return _mm_or_si128(_mm_and_si128(clear, u), _mm_andnot_si128(clear, v));
}
#endif
inline void DrawBlock16(uint8_t* __restrict to, const uint8_t* __restrict from, uint8_t transparent) {
#if defined(POPRANGE_ROWS_SSE2)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), Select16(to, from, transparent));
#else
  for (int k = 0; k < 16; ++k) {
    const uint8_t v = from[k], u = to[k];
    to[k] = v == transparent ? u : v;
  }
#endif
}
inline void BlendBlock16(uint8_t* __restrict out, const uint8_t* __restrict under, const uint8_t* __restrict from,
                         uint8_t transparent) {
#if defined(POPRANGE_ROWS_SSE2)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Select16(under, from, transparent));
#else
  // Both read whatever the pixel: a read under a condition stays a branch.
  for (int k = 0; k < 16; ++k) {
    const uint8_t v = from[k], u = under[k];
    out[k] = v == transparent ? u : v;
  }
#endif
}

// The same for the 4 or 8 pixels of one machine word, without a branch per
// pixel (sparks, shells and digits are narrower than a block).
template <typename Word>
inline Word BlendWord(const uint8_t* under, const uint8_t* from, Word fill) {
  constexpr auto kLow7 = static_cast<Word>(0x7F7F7F7F7F7F7F7Full);
  constexpr auto kHigh = static_cast<Word>(0x8080808080808080ull);
  Word v, d;
  std::memcpy(&v, from, sizeof v);
  std::memcpy(&d, under, sizeof d);
  const Word differs = v ^ fill;
  // The top bit of each byte that differs from the transparent colour, then
  // that byte widened to 0xFF.
  const Word opaque = static_cast<Word>((((differs & kLow7) + kLow7) | differs) & kHigh);
  const auto mask = static_cast<Word>((opaque >> 7) * 0xFFu);
  return static_cast<Word>((d & static_cast<Word>(~mask)) | (v & mask));
}

// A row narrower than two words: one word from each end, overlapping in the
// middle. Both are worked out from the screen as it was before either is
// stored, so the overlap gets the same bytes from both and no load waits on
// a store it half overlaps.
template <typename Word>
inline void DrawTwoWords(uint8_t* to, const uint8_t* from, int last, uint8_t transparent) {
#if defined(POPRANGE_ROWS_SSE2)
  // Both ends in one register, blended by one compare.
  auto both = [last](const uint8_t* p) {
    Word a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + last, sizeof b);
    if constexpr (sizeof(Word) == 8)
      return _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    else
      return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
  };
  const __m128i v = both(from), under = both(to);
  const __m128i clear = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(transparent)));
  const __m128i drawn = _mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, v));
  Word head, tail;
  if constexpr (sizeof(Word) == 8) {
    head = static_cast<Word>(_mm_cvtsi128_si64(drawn));
    tail = static_cast<Word>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(drawn, drawn)));
  } else {
    head = static_cast<Word>(_mm_cvtsi128_si32(drawn));
    tail = static_cast<Word>(_mm_cvtsi128_si32(_mm_srli_si128(drawn, 4)));
  }
#else
  const auto fill = static_cast<Word>(static_cast<Word>(0x0101010101010101ull) * transparent);
  const Word head = BlendWord<Word>(to, from, fill);
  const Word tail = BlendWord<Word>(to + last, from + last, fill);
#endif
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + last, &tail, sizeof tail);
}

// The rows of one clipped picture, each drawn by row(to, from).
template <typename Row>
inline void ForEachRow(uint8_t* to, const uint8_t* from, int stride, int rows, Row row) {
  for (int j = 0; j < rows; ++j, to += kScreenWidth, from += stride) row(to, from);
}

// Rows of count pixels; the way to draw a row is chosen once for all rows of
// a picture. A row that is not whole blocks ends with a block that overlaps
// the one before it, worked out (as above) before the others are stored.
inline void DrawRows(uint8_t* __restrict to, const uint8_t* __restrict from, int stride, int rows, int count,
                     uint8_t transparent) {
  if (count == 32) {
    // Targets, tiles and the crosshair: two blocks a row, no loop across
    // the row to predict.
    ForEachRow(to, from, stride, rows, [=](uint8_t* __restrict t, const uint8_t* __restrict f) {
      DrawBlock16(t, f, transparent);
      DrawBlock16(t + 16, f + 16, transparent);
    });
  } else if (count >= 16 && count % 16 == 0) {
    ForEachRow(to, from, stride, rows, [=](uint8_t* __restrict t, const uint8_t* __restrict f) {
      for (int i = 0; i < count; i += 16) DrawBlock16(t + i, f + i, transparent);
    });
  } else if (count >= 16) {
    const int whole = count & ~15, last = count - 16;
    ForEachRow(to, from, stride, rows, [=](uint8_t* __restrict t, const uint8_t* __restrict f) {
      alignas(16) uint8_t tail[16];
      BlendBlock16(tail, t + last, f + last, transparent);
      for (int i = 0; i < whole; i += 16) DrawBlock16(t + i, f + i, transparent);
      std::memcpy(t + last, tail, sizeof tail);
    });
  } else if (count >= 8) {
    ForEachRow(to, from, stride, rows,
               [=](uint8_t* t, const uint8_t* f) { DrawTwoWords<uint64_t>(t, f, count - 8, transparent); });
  } else if (count >= 4) {
    ForEachRow(to, from, stride, rows,
               [=](uint8_t* t, const uint8_t* f) { DrawTwoWords<uint32_t>(t, f, count - 4, transparent); });
  } else {
    ForEachRow(to, from, stride, rows, [=](uint8_t* t, const uint8_t* f) {
      for (int i = 0; i < count; ++i)
        if (f[i] != transparent) t[i] = f[i];
    });
  }
}

// The part [first, last) of a run of `length` cells starting at `origin` that
// lies inside [0, limit), in cells counted from the run's start.
struct Span {
  int first, last;
  bool Empty() const { return first >= last; }
};
inline Span ClipRun(int origin, int length, int limit) {
  return {std::max(0, -origin), std::min(length, limit - origin)};
}

}  // namespace

void CopyScreen(const ScreenImage& source, ScreenImage& target) {
  if (&source != &target) std::memcpy(target.Bytes(), source.Bytes(), ScreenImage::ByteSize());
}

void CopyScreen(ScreenImage& source, DisplayFrame& display) {
  source.words[0] = 2560;
  source.words[1] = 200;
  std::memcpy(display.data(), source.Bytes() + kScreenPixelOffset, kScreenPixels);
}

uint32_t CopyScreenWithCrc(ScreenImage& source, DisplayFrame& display) {
  source.words[0] = 2560;
  source.words[1] = 200;
  return Crc32Copy(0, display.data(), source.Bytes() + kScreenPixelOffset, kScreenPixels);
}

void CaptureImage(BankRef bank, int slot, ConstCanvas source, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  uint16_t* record = bank.Slot(slot);
  record[0] = static_cast<uint16_t>(static_cast<int16_t>((x2 - x1) * 8 + 8));
  record[1] = static_cast<uint16_t>(static_cast<int16_t>(y2 - y1 + 1));
  const int w = x2 - x1 + 1;
  const Span columns = ClipRun(x1, w, kScreenWidth);
  const Span rows = ClipRun(y1, y2 - y1 + 1, kScreenHeight);
  if (columns.Empty() || rows.Empty()) return;
  const uint8_t* from = source.Pixels();
  uint8_t* to = reinterpret_cast<uint8_t*>(record) + 4;
  for (int j = rows.first; j < rows.last; ++j)
    std::memcpy(to + w * j + columns.first, from + kScreenWidth * (y1 + j) + (x1 + columns.first),
                static_cast<std::size_t>(columns.last - columns.first));
}

void DrawImage(ConstBankRef bank, int slot, Canvas target, int16_t x, int16_t y, int16_t transparent) {
  const uint16_t* record = bank.Slot(slot);
  const int w = static_cast<int16_t>(record[0]) / 8;
  const int h = static_cast<int16_t>(record[1]);
  const Span columns = ClipRun(x, w, kScreenWidth);
  const Span rows = ClipRun(y, h, kScreenHeight);
  if (columns.Empty() || rows.Empty()) return;
  const uint8_t* from = reinterpret_cast<const uint8_t*>(record) + 4 + columns.first;
  uint8_t* to = target.Pixels() + (x + columns.first);
  const int count = columns.last - columns.first;
  const uint8_t* firstFrom = from + w * rows.first;
  uint8_t* firstTo = to + kScreenWidth * (y + rows.first);
  const int rowCount = rows.last - rows.first;
  // No pixel value can equal a transparent colour outside 0-255.
  if (transparent < 0 || transparent > 255)
    ForEachRow(firstTo, firstFrom, w, rowCount,
               [=](uint8_t* t, const uint8_t* f) { std::memcpy(t, f, static_cast<std::size_t>(count)); });
  else
    DrawRows(firstTo, firstFrom, w, rowCount, count, static_cast<uint8_t>(transparent));
}

void PlotPixel(Canvas target, int16_t x, int16_t y, int16_t colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  target.Pixels()[kScreenWidth * y + x] = static_cast<uint8_t>(colour & 0xFF);
}

}  // namespace poprange
