/*
 * Keeps the pixels of both modes, one palette index per byte, and hands out the current one for
 * showing; a mode change wipes both frames and the palette.
 */
#include "machine/display.hpp"

#include <algorithm>

namespace poprange {

namespace {

// The standard 16 colours of the VGA text and 16-colour modes, 6 bits each.
constexpr std::array<Rgb6, 16> kVgaColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

}  // namespace

void Display::SetMode(VideoMode m) {
  mode = m;
  frame.fill(0);
  vga.fill(0);
  palette.fill(Rgb6{});
  std::copy(kVgaColours.begin(), kVgaColours.end(), palette.begin());
}

void Display::SetPaletteEntry(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) return;
  // The mask wraps instead of clamping: 64 becomes 0, so 8-bit values are scaled first, as 255 / 4
  // = 63.
  auto six = [](int v) { return static_cast<uint8_t>(v & 63); };
  palette[static_cast<std::size_t>(index)] = Rgb6{six(red), six(green), six(blue)};
}

// The picture points into this object, so it must not outlive it.
Picture Display::Shown() const {
  if (mode == VideoMode::Graphics320x200) return {frame.data(), kScreenWidth, kScreenHeight, &palette};
  return {vga.data(), kVgaWidth, kVgaHeight, &palette};
}

}  // namespace poprange
