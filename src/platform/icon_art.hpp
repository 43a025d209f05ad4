// The game's icon, drawn as text art: a shot-up bullseye behind the
// crosshair. One source for the window icon and the installed PNGs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace poprange {

inline constexpr int kIconArtSize = 32;

// clang-format off
inline constexpr std::array<std::string_view, kIconArtSize> kIconArt{{
    "################################",
    "#..............................#",
    "#.............KKKK.............#",
    "#..........KKKRKKRKKK..........#",
    "#........KKRRRRKKRRRRKK........#",
    "#......KKRRRRRWKKWRRRRRKK......#",
    "#.....KKRRRWWWWKKWWWWRRRKK.....#",
    "#....KKRRRWWWWWKKWWWWWRRRKK....#",
    "#....KRRWWWWWRRKKRRWWWYWRRK....#",
    "#...KRRRWWWRRRRKKRRRYWWYRRRK...#",
    "#...KRRWWWRRRRRRRRRRRooWYRRK...#",
    "#..KRRWWWRRRRWWWWWWYRooWWWRRK..#",
    "#..KRRWWWRRRWWWWWWWWYRRYWWRRK..#",
    "#..KRRWWRRRWWWWRRWWWWYRRWWRRK..#",
    "#.KRRWWWRRRWWWRRRRWWWRRRWWWRRK.#",
    "#.KKKKKKKKRWWRRRRRRWWRKKKKKKKK.#",
    "#.KKKKKKKKRWWRRRRRRWWRKKKKKKKK.#",
    "#.KRRWWWRRRWWWRRRRWWWRRRWWWRRK.#",
    "#..KRRWWRRRWWWWRRWWWWRRRWWRRK..#",
    "#..KRRWWWRRRWWWWWWWWRRRWWWRRK..#",
    "#..KRRWWWRRRRWWWWWWRRRRWWWRRK..#",
    "#...KRRWWooRRRRRRRRRRRWWWRRK...#",
    "#...KRRRWooRRRRKKRRRRWWWRRRK...#",
    "#....KRRWWWWWRRKKRRWWWWWRRK....#",
    "#....KKRRRWWWWWKKWWWWWRRRKK....#",
    "#.....KKRRRWWWWKKWWWWRRRKK.....#",
    "#......KKRRRRRWKKWRRRRRKK......#",
    "#........KKRRRRKKRRRRKK........#",
    "#..........KKKRKKRKKK..........#",
    "#.............KKKK.............#",
    "#..............................#",
    "################################",
}};
// clang-format on

struct IconColour {
  char key;
  uint8_t r, g, b;
};

inline constexpr std::array<IconColour, 7> kIconColours{{
    {'.', 24, 40, 72},     // night sky
    {'#', 96, 120, 168},   // frame
    {'K', 16, 16, 20},     // rings' edge and crosshair
    {'R', 200, 36, 32},    // red rings
    {'W', 236, 232, 220},  // white rings
    {'o', 52, 28, 20},     // shot holes
    {'Y', 255, 208, 64},   // spark
}};

constexpr const IconColour* FindIconColour(char key) {
  for (const IconColour& c : kIconColours)
    if (c.key == key) return &c;
  return nullptr;
}

// Compares keys, not pointers: GCC's UBSan makes a pointer's test against
// null no constant expression.
constexpr bool IsIconKey(char key) {
  for (const IconColour& c : kIconColours)
    if (c.key == key) return true;
  return false;
}

constexpr bool IconArtIsWhole() {
  for (std::string_view row : kIconArt) {
    if (row.size() != kIconArtSize) return false;
    for (char key : row)
      if (!IsIconKey(key)) return false;
  }
  return true;
}
static_assert(IconArtIsWhole(), "every icon row is 32 known colour keys");

// The icon as 8-bit RGB rows, size x size: whole multiples of the art are
// blown up pixel for pixel; smaller sizes average the art's pixels.
inline std::vector<uint8_t> IconRgb(int size) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The art pixels under this icon pixel: one when enlarging, a block when shrinking.
      const int x0 = x * kIconArtSize / size, x1 = std::max(x0 + 1, (x + 1) * kIconArtSize / size);
      const int y0 = y * kIconArtSize / size, y1 = std::max(y0 + 1, (y + 1) * kIconArtSize / size);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int ay = y0; ay < y1; ++ay) {
        for (int ax = x0; ax < x1; ++ax) {
          const IconColour* c = FindIconColour(kIconArt[static_cast<std::size_t>(ay)][static_cast<std::size_t>(ax)]);
          r += c->r;
          g += c->g;
          b += c->b;
          ++n;
        }
      }
      uint8_t* out = rgb.data() + (static_cast<std::size_t>(y) * size + x) * 3;
      out[0] = static_cast<uint8_t>((r + n / 2) / n);
      out[1] = static_cast<uint8_t>((g + n / 2) / n);
      out[2] = static_cast<uint8_t>((b + n / 2) / n);
    }
  }
  return rgb;
}

}  // namespace poprange
