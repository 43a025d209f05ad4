#include "graphics/sheet_decoder.hpp"

#include <algorithm>

namespace poprange {

namespace {

bool StartsWith(std::span<const uint8_t> file, std::string_view magic) {
  return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin(),
                                                   [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

DecodedSheet Refused(std::string_view why) {
  DecodedSheet sheet;
  sheet.reason = why;
  return sheet;
}

}  // namespace

namespace sheet_reason {

std::string PaletteNeeded(std::string_view what, std::string_view extension) {
  // The game's own converter, not a quantiser: a quantiser picks the order
  // of the colours it makes, so whichever lands on entry 0 turns transparent.
  return "is " + std::string(what) +
         ": the game needs palette colours.\n"
         "To make a copy in the theme template's palette:\n"
         "poprange --convert-sheet IN" +
         std::string(extension) + " OUT.bmp";
}

std::string TooLarge(int64_t width, int64_t height) {
  return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, too large to be a sheet.";
}

}  // namespace sheet_reason

DecodedSheet DecodeSheet(std::span<const uint8_t> file) {
  if (StartsWith(file, "\x89PNG\r\n\x1a\n")) return DecodePng(file);
  if (StartsWith(file, "BM")) return DecodeBmp(file);
  // Pictures a sheet is often mistaken for, named so the artist knows what to save instead.
  if (StartsWith(file, "BA") && file.size() > 16 && file[14] == 'B' && file[15] == 'M')
    return Refused("is an OS/2 bitmap array, not a single BMP picture.");
  if (StartsWith(file, "GIF8")) return Refused("is a GIF picture: the game reads BMP and PNG.");
  if (StartsWith(file, "\xff\xd8\xff")) return Refused("is a JPEG picture: the game reads BMP and PNG.");
  if (HasOldSheetHeader(file)) return DecodeBmp(file);
  return Refused(sheet_reason::kNotPicture);
}

}  // namespace poprange
