/*
 * Turns a picture of one-byte pixels into 32-bit ones on the CPU, looking up each byte in a colour
 * table. DrawScaled works row by row: ExpandRow handles the width, then finished rows are either
 * copied down or mixed with the next source row to fit the height. ClearAround blackens what lies
 * outside the same rectangle. Nothing is kept between calls, and DrawScaled does no clipping, so
 * its rect must already lie inside the target.
 */
#include "platform/surface_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace poprange {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

uint32_t* Row(const PixelTarget& t, int y) { return t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch; }

// Each pixel kScale times: a fixed count, so the stores unroll into blocks.
template <int kScale>
void ExpandRowBy(const uint8_t* __restrict src, int sw, const uint32_t* __restrict lut, uint32_t* __restrict out) {
  for (int x = 0; x < sw; ++x, out += kScale) {
    const uint32_t c = lut[src[x]];
    for (int i = 0; i < kScale; ++i) out[i] = c;
  }
}

// One source row across rect's width: each pixel `k` times, or the nearest
// pixel for any other width.
void ExpandRow(const uint8_t* src, int sw, const uint32_t* lut, uint32_t* out, int w) {
  if (w % sw == 0) {
    switch (const int k = w / sw; k) {
      case 1:
        return ExpandRowBy<1>(src, sw, lut, out);
      case 2:
        return ExpandRowBy<2>(src, sw, lut, out);
      case 3:
        return ExpandRowBy<3>(src, sw, lut, out);
      case 4:
        return ExpandRowBy<4>(src, sw, lut, out);
      case 5:
        return ExpandRowBy<5>(src, sw, lut, out);
      case 6:
        return ExpandRowBy<6>(src, sw, lut, out);
      default:
        for (int x = 0; x < sw; ++x) out = std::fill_n(out, k, lut[src[x]]);
        return;
    }
  }
  // The index rounds down: 320 pixels across 800 pick sources 0, 0, 0, 1, 1, 2 and so on.
  for (int x = 0; x < w; ++x) out[x] = lut[src[static_cast<int64_t>(x) * sw / w]];
}

// a and b mixed with b's share weight/256, channel by channel.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication because 8 empty bits separate them; with weight at most
  // 256, neither product spills into the other. A weight of 256 gives b's colour exactly, while
  // alpha stays a's.
  const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return (a & 0xFF000000u) | rb | g;
}

}  // namespace

void DrawScaled(const Picture& picture, const uint32_t* lut, const PixelTarget& target, const PictureRect& rect,
                int prescale) {
  const int sw = picture.width, sh = picture.height;
  if (picture.pixels == nullptr || sw <= 0 || sh <= 0 || rect.w <= 0 || rect.h <= 0) return;
  const auto source = [&](int y) { return picture.pixels + static_cast<std::ptrdiff_t>(y) * sw; };
  const auto bytes = static_cast<std::size_t>(rect.w) * sizeof(uint32_t);
  if (prescale <= 0 || rect.h % sh == 0) {
    // Each source row expanded once, then copied to the rows it covers.
    int y = 0;
    for (int sy = 0; sy < sh && y < rect.h; ++sy) {
      // Stretching 200 rows to 500 gives ends 2, 5, 7, 10, so rows cover 2 and 3 lines in turn,
      // and the last end is exactly rect.h.
      const int end = static_cast<int>((static_cast<int64_t>(sy) + 1) * rect.h / sh);
      // When shrinking, a source row that covers no line is dropped.
      if (end <= y) continue;
      uint32_t* first = Row(target, rect.y + y) + rect.x;
      ExpandRow(source(sy), sw, lut, first, rect.w);
      for (++y; y < end; ++y) std::memcpy(Row(target, rect.y + y) + rect.x, first, bytes);
    }
    return;
  }
  // The enlargement's rows (prescale each) stretched to rect.h, each output
  // row sampled at its centre between the two nearest.
  const int tall = sh * prescale;
  for (int y = 0; y < rect.h; ++y) {
    const double at = (y + 0.5) * tall / rect.h - 0.5;
    const int r0 = std::clamp(static_cast<int>(std::floor(at)), 0, tall - 1);
    const int r1 = std::min(r0 + 1, tall - 1);
    const auto weight = static_cast<uint32_t>(std::lround(std::clamp(at - r0, 0.0, 1.0) * 256));
    const int s0 = r0 / prescale, s1 = r1 / prescale;
    uint32_t* out = Row(target, rect.y + y) + rect.x;
    ExpandRow(source(s0), sw, lut, out, rect.w);
    // Two enlarged rows from one source row are identical, so mixing would change nothing.
    if (s0 == s1 || weight == 0) continue;
    const uint8_t* below = source(s1);
    for (int x = 0; x < rect.w; ++x) out[x] = Mix(out[x], lut[below[static_cast<int64_t>(x) * sw / rect.w]], weight);
  }
}

void ClearAround(const PixelTarget& target, const PictureRect& rect) {
  const PictureRect r{std::clamp(rect.x, 0, target.width), std::clamp(rect.y, 0, target.height),
                      std::clamp(rect.w, 0, target.width), std::clamp(rect.h, 0, target.height)};
  for (int y = 0; y < target.height; ++y) {
    uint32_t* row = Row(target, y);
    if (y < r.y || y >= r.y + r.h || r.w == 0) {
      std::fill(row, row + target.width, kBlack);
      continue;
    }
    std::fill(row, row + r.x, kBlack);
    // Clamping x and w separately can still leave their sum past the right edge.
    std::fill(row + std::min(r.x + r.w, target.width), row + target.width, kBlack);
  }
}

}  // namespace poprange
