// The display memory of both modes and the palette, as the VGA card kept them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/picture.hpp"

namespace poprange {

enum class VideoMode : uint8_t {
  Graphics320x200,  // 256 colours, 40 x 25 text cells of 8 x 8
  Vga640x480,       // 16 colours, 80 x 30 text cells of 8 x 16
};

using DisplayFrame = std::array<uint8_t, kScreenPixels>;
using VgaFrame = std::array<uint8_t, kVgaWidth * kVgaHeight>;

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
