// Reads a palette picture, BMP or PNG: sets the palette and plots the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image.hpp"
#include "machine/display.hpp"

namespace poprange {

struct SheetReport {
  bool usable = false;
  int width = 0, height = 0, bitsPerPixel = 0;
  int coloursUsed = 0;  // palette entries the file gives; pixels past them show black
  // When not usable its first line completes "The file NAME.bmp ", e.g.
  // "is shorter than its header says."; any further lines say how to mend it.
  std::string reason;
};

// Loads the file at path into target at (left, top) and sets the display's palette. Nothing is plotted and
// no palette entry changes unless the whole picture can be read.
SheetReport LoadSheet(Display& display, Canvas target, const std::filesystem::path& path, float left, float top);

// The whole file into bytes, for LoadSheetBytes; empty when read, else the
// reason as LoadSheet gives it ("cannot be read.", "is too large to be a
// sheet.") with bytes empty.
std::string_view ReadSheetFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// The same, from bytes already in memory (tests, fuzzing, the theme checker).
SheetReport LoadSheetBytes(Display& display, Canvas target, std::span<const uint8_t> file, float left, float top);

}  // namespace poprange
