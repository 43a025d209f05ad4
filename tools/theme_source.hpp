// Reads a theme's text-art sources (palette.txt and the art files beside it)
// and paints the 320 x 200 sheet they describe.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet_layout.hpp"

namespace poprange::themes {

struct Sheet {
  std::array<uint8_t, kSheetWidth * kSheetHeight> pixels{};  // top row first
  std::array<uint8_t, 256 * 3> rgb{};                        // 8-bit red, green, blue
};

// Fills sheet from folder. On failure returns false and appends messages of
// the form "path:line: problem" to errors; sheet is then incomplete.
bool CompileTheme(const std::filesystem::path& folder, Sheet& sheet, std::vector<std::string>& errors);

}  // namespace poprange::themes
