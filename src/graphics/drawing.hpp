// Moving pixels between the display, the two screen images and the banks.
// Every operation clips each pixel to the 320 x 200 screen and reports nothing.
#pragma once

#include <cstdint>

#include "graphics/image.hpp"
#include "platform/platform.hpp"

namespace poprange {

// Copies all 64,004 bytes of source into target, or (when name names the
// display) stamps the header 2560, 200 into source and shows its pixels.
void CopyScreen(Platform& platform, ScreenImage& source, DestinationName name, ScreenImage& target);

// Stores the rectangle with inclusive corners (x1, y1)-(x2, y2) of the source
// (or the display) as a record at word offset slotOffset of bank. The header
// is always written; points outside the screen leave their bank bytes alone.
void CaptureImage(Platform& platform, BankRef bank, int16_t slotOffset, DestinationName name, const ScreenImage& source,
                  int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Draws the record at slotOffset with its top-left pixel at (x, y), leaving
// out pixels equal to transparent. Trusts the record's header.
void DrawImage(Platform& platform, ConstBankRef bank, int16_t slotOffset, DestinationName name, ScreenImage& target,
               int16_t x, int16_t y, int16_t transparent);

// Sets pixel (x, y) to the low 8 bits of colour.
void PlotPixel(Platform& platform, DestinationName name, ScreenImage& target, int16_t x, int16_t y, int16_t colour);

}  // namespace poprange
