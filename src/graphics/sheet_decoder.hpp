// Turns the bytes of a sheet file, BMP or PNG, into palette indices and
// colours, or into the reason it cannot be a sheet. Nothing else is touched:
// the loader plots what comes out, the theme checker examines it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace poprange {

struct SheetColour {
  uint8_t r = 0, g = 0, b = 0;
};

struct DecodedSheet {
  bool usable = false;
  // As the file states them, also when it is refused.
  int width = 0, height = 0;
  int bitsPerPixel = 0;  // 1, 2, 4 or 8 when usable
  // Palette entries the file gives; the rest are black, and pixels that use
  // them show black.
  int coloursUsed = 0;
  // Rows stored top row first (PNG, BMP with a negative height). The loader
  // plots rows in the order they are stored.
  bool topDown = false;
  std::vector<uint8_t> pixels;  // width x height indices, top row first
  std::array<SheetColour, 256> palette{};
  // When not usable: its first line completes "The file NAME.bmp "; any
  // further lines say how to mend the file.
  std::string reason;
};

// Chooses the decoder by the file's first bytes.
DecodedSheet DecodeSheet(std::span<const uint8_t> file);
DecodedSheet DecodeBmp(std::span<const uint8_t> file);
DecodedSheet DecodePng(std::span<const uint8_t> file);
// The old game read any file with its 40-byte header and 8 bits, whatever
// the first two bytes say.
bool HasOldSheetHeader(std::span<const uint8_t> file);

// A sheet is 65,078 bytes; a file this much larger is no sheet and is not read in.
inline constexpr std::size_t kLargestSheetFile = 16u * 1024 * 1024;

// A sheet is 64,000 pixels; pictures larger than this are not decoded at all.
inline constexpr uint64_t kLargestPicture = 4096u * 4096u;

// Why a file cannot serve as a sheet; each completes "The file NAME.bmp ".
namespace sheet_reason {
inline constexpr std::string_view kNotPicture = "is not a BMP or PNG picture.";
inline constexpr std::string_view kShort = "is shorter than its header says.";
inline constexpr std::string_view kBadSize = "has a width or height of 0 or less.";
// "is a 24-bit picture: the game needs palette colours." and how to convert
// it; extension is the file's, ".bmp" or ".png".
std::string PaletteNeeded(std::string_view what, std::string_view extension);
// "is 5000 x 5000 pixels, too large to be a sheet."
std::string TooLarge(int64_t width, int64_t height);
}  // namespace sheet_reason

}  // namespace poprange
