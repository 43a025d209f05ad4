// The display memory of both modes and the palette, as the VGA card kept them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace poprange {

enum class VideoMode : uint8_t {
  Graphics320x200,  // 256 colours, 40 x 25 text cells of 8 x 8
  Vga640x480,       // 16 colours, 80 x 30 text cells of 8 x 16
};

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenPixels = 320 * 200;
inline constexpr int kVgaWidth = 640;
inline constexpr int kVgaHeight = 480;

using DisplayFrame = std::array<uint8_t, kScreenPixels>;
using VgaFrame = std::array<uint8_t, kVgaWidth * kVgaHeight>;

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using Palette = std::array<Rgb6, 256>;

// 6-bit VGA component to 8 bits, so 63 becomes 255.
constexpr uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// What a port shows: palette indices row by row, and their colours.
struct Picture {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  const Palette* palette = nullptr;
};

// The picture as 8-bit RGB, width * height * 3 bytes (screenshots).
void PictureRgb(const Picture& picture, uint8_t* out);

struct Display {
  VideoMode mode = VideoMode::Graphics320x200;
  DisplayFrame frame{};
  VgaFrame vga{};
  Palette palette{};

  Display() { SetMode(VideoMode::Graphics320x200); }
  // Clears both frames and loads the mode's start-up palette (the standard
  // 16 colours first, the rest black).
  void SetMode(VideoMode m);
  // Entry index (0..255) to 6-bit components; the bits above 6 are dropped.
  void SetPaletteEntry(int index, int red, int green, int blue);
  // What the mode shows: the 320 x 200 frame or the 640 x 480 one.
  Picture Shown() const;
};

}  // namespace poprange
