// Moving pixels between the display, the two screen images and the banks.
// Every operation clips each pixel to the 320 x 200 screen and reports nothing.
#pragma once

#include <cstdint>

#include "graphics/image.hpp"

namespace poprange {

// Copies all 64,004 bytes of source into target.
void CopyScreen(const ScreenImage& source, ScreenImage& target);
// The whole-image put: stamps the header 2560, 200 into source and puts its
// pixels onto the display's frame. Showing it is the caller's next step.
void CopyScreen(ScreenImage& source, DisplayFrame& display);
// The same put, giving the CRC-32 of the pixels put: they are read once.
uint32_t CopyScreenWithCrc(ScreenImage& source, DisplayFrame& display);

// Stores the rectangle with inclusive corners (x1, y1)-(x2, y2) of source as
// the record in the bank's slot. The header is always written; points outside
// the screen leave their bank bytes alone.
void CaptureImage(BankRef bank, int slot, ConstCanvas source, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Draws the record in the bank's slot with its top-left pixel at (x, y),
// leaving out pixels equal to transparent. Trusts the record's header.
void DrawImage(ConstBankRef bank, int slot, Canvas target, int16_t x, int16_t y, int16_t transparent);

// Sets pixel (x, y) to the low 8 bits of colour.
void PlotPixel(Canvas target, int16_t x, int16_t y, int16_t colour);

}  // namespace poprange
