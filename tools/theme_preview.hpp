// Pictures for looking at a theme: the sheet itself and a made-up moment of
// play composed from it the way the game composes its frames.
#pragma once

#include <filesystem>

#include "theme_source.hpp"

namespace poprange::themes {

// The sheet enlarged, with the transparent colour shown as a dark checker.
bool WriteSheetPreview(const Sheet& sheet, const std::filesystem::path& png, int scale);

// Ground, decorations, marks, targets in every frame, sparks, crosshairs over
// each ground tile, both panels with shells and numbers.
bool WriteScreenPreview(const Sheet& sheet, const std::filesystem::path& png, int scale);

}  // namespace poprange::themes
