/*
 * Tells whether a destination name means the display, whatever the case of its letters.
 */
#include "graphics/image.hpp"

namespace poprange {

bool NamesDisplay(DestinationName name) {
  static constexpr std::string_view kDisplay = "onscreen";
  if (name.size() != kDisplay.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Folds A-Z only, independent of the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kDisplay[i]) return false;
  }
  return true;
}

}  // namespace poprange
