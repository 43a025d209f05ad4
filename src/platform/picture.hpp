// What a port is given to show: palette indices and their colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace poprange {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenPixels = 320 * 200;
inline constexpr int kVgaWidth = 640;
inline constexpr int kVgaHeight = 480;

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using Palette = std::array<Rgb6, 256>;

// 6-bit VGA component to 8 bits, so 63 becomes 255.
constexpr uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Palette indices row by row, and their colours.
struct Picture {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  const Palette* palette = nullptr;
  // On a text screen, its characters: rows joined by '\n', blank rows at the
  // end left out (for a port that can also say them, as a page to a screen
  // reader). Empty for a game frame.
  std::string_view text{};
};

// The picture as 8-bit RGB, width * height * 3 bytes (screenshots).
void PictureRgb(const Picture& picture, uint8_t* out);

}  // namespace poprange
