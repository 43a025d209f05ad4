#include "graphics/drawing.hpp"

#include <algorithm>
#include <cstring>

namespace poprange {

namespace {

inline uint8_t* PixelsOf(Platform& platform, DestinationName name, ScreenImage& target) {
  return NamesDisplay(name) ? platform.Frame().data() : target.Bytes() + kScreenPixelOffset;
}

// One row of a picture onto the screen, leaving the transparent colour out.
// The fixed blocks of 16 let the compiler turn the select into vector code
// even at -O2; a bank never shares memory with a screen, hence restrict.
inline void DrawRow(uint8_t* __restrict to, const uint8_t* __restrict from, int count, uint8_t transparent) {
  int i = 0;
  for (; i + 16 <= count; i += 16)
    for (int k = 0; k < 16; ++k) {
      const uint8_t v = from[i + k];
      to[i + k] = v == transparent ? to[i + k] : v;
    }
  for (; i < count; ++i) {
    const uint8_t v = from[i];
    to[i] = v == transparent ? to[i] : v;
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

void CopyScreen(Platform& platform, ScreenImage& source, DestinationName name, ScreenImage& target) {
  if (NamesDisplay(name)) {
    source.words[0] = 2560;
    source.words[1] = 200;
    platform.PutImage(source.Bytes() + kScreenPixelOffset);
    return;
  }
  if (&source != &target) std::memcpy(target.Bytes(), source.Bytes(), ScreenImage::ByteSize());
}

void CaptureImage(Platform& platform, BankRef bank, int16_t slotOffset, DestinationName name,
                  const ScreenImage& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int n = slotOffset;
  bank.words[n] = static_cast<uint16_t>(static_cast<int16_t>((x2 - x1) * 8 + 8));
  bank.words[n + 1] = static_cast<uint16_t>(static_cast<int16_t>(y2 - y1 + 1));
  const int w = x2 - x1 + 1;
  const Span columns = ClipRun(x1, w, kScreenWidth);
  const Span rows = ClipRun(y1, y2 - y1 + 1, kScreenHeight);
  if (columns.Empty() || rows.Empty()) return;
  const uint8_t* from = NamesDisplay(name) ? platform.Frame().data() : source.Bytes() + kScreenPixelOffset;
  uint8_t* to = bank.Bytes() + 2 * n + 4;
  for (int j = rows.first; j < rows.last; ++j)
    std::memcpy(to + w * j + columns.first, from + kScreenWidth * (y1 + j) + (x1 + columns.first),
                static_cast<std::size_t>(columns.last - columns.first));
}

void DrawImage(Platform& platform, ConstBankRef bank, int16_t slotOffset, DestinationName name,
               ScreenImage& target, int16_t x, int16_t y, int16_t transparent) {
  const int n = slotOffset;
  const int w = static_cast<int16_t>(bank.words[n]) / 8;
  const int h = static_cast<int16_t>(bank.words[n + 1]);
  const Span columns = ClipRun(x, w, kScreenWidth);
  const Span rows = ClipRun(y, h, kScreenHeight);
  if (columns.Empty() || rows.Empty()) return;
  const uint8_t* from = bank.Bytes() + 2 * n + 4 + columns.first;
  uint8_t* to = PixelsOf(platform, name, target) + (x + columns.first);
  const int count = columns.last - columns.first;
  // No pixel value can equal a transparent colour outside 0-255.
  const bool opaque = transparent < 0 || transparent > 255;
  for (int j = rows.first; j < rows.last; ++j) {
    const uint8_t* rowFrom = from + w * j;
    uint8_t* rowTo = to + kScreenWidth * (y + j);
    if (opaque)
      std::memcpy(rowTo, rowFrom, static_cast<std::size_t>(count));
    else
      DrawRow(rowTo, rowFrom, count, static_cast<uint8_t>(transparent));
  }
}

void PlotPixel(Platform& platform, DestinationName name, ScreenImage& target, int16_t x, int16_t y,
               int16_t colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  PixelsOf(platform, name, target)[kScreenWidth * y + x] = static_cast<uint8_t>(colour & 0xFF);
}

}  // namespace poprange
