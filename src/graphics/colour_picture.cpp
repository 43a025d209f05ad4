/*
 * Turns a picture file into either a palette sheet or RGBA pixels. ReadColourPicture tries
 * DecodeSheet first; when that refuses, the leading bytes choose between libpng and the BMP reader
 * here. The refusal's reason travels along in the picture, so a fallback that gives up early
 * returns it unchanged, and one that succeeds clears it. The BMP path checks sizes and file length
 * before unpacking, because the pixel loops do no bounds checks of their own.
 */
#include "graphics/colour_picture.hpp"

#include <png.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "files/byte_order.hpp"

namespace poprange {

namespace {

// One channel of a bit-field pixel, scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // An absent channel reads as full. Leaving here also keeps the shift below 32, since countr_zero
  // of 0 is 32.
  if (mask == 0) return 255;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint32_t v = (pixel & mask) >> shift;
  const uint32_t top = (1u << bits) - 1;
  // Rounds to the nearest value: under mask 0x7C00 a channel of 16 has top 31, so (4080 + 15) / 31
  // gives 132, and 31 gives 255.
  return static_cast<uint8_t>((v * 255 + top / 2) / top);
}

// An alpha mask of 0 means the pixels have no alpha and come out opaque.
struct Masks {
  uint32_t red, green, blue, alpha;
};

// Masks: after a 40-byte header when they are bit fields, inside a longer
// one; none when the file is too short to hold them.
std::optional<Masks> ReadMasks(std::span<const uint8_t> file, uint32_t headerBytes, uint32_t bits,
                               uint32_t compression) {
  // Defaults for files without bit fields: five bits a channel at 16 bits, eight at 24 and 32.
  Masks m = bits == 16 ? Masks{0x7C00, 0x03E0, 0x001F, 0} : Masks{0xFF0000, 0xFF00, 0xFF, 0};
  // The alpha mask lies inside the longer headers only.
  const bool alphaMask = headerBytes >= 56 && file.size() >= 70;
  if (compression == 3) {
    // Three 4-byte masks from byte 54 end at byte 66.
    if (file.size() < 66) return std::nullopt;
    m.red = ReadLe32(file, 54);
    m.green = ReadLe32(file, 58);
    m.blue = ReadLe32(file, 62);
    if (alphaMask) m.alpha = ReadLe32(file, 66);
  } else if (bits == 32 && alphaMask) {
    m.alpha = ReadLe32(file, 66);
  }
  return m;
}

uint32_t PixelAt(std::span<const uint8_t> file, std::size_t p, uint32_t bits) {
  if (bits == 16) return ReadLe16(file, p);
  // Read as two bytes and one, because a 4-byte read of the last pixel could pass the end of the
  // file.
  if (bits == 24) return ReadLe16(file, p) | uint32_t{file[p + 2]} << 16;
  return ReadLe32(file, p);
}

struct TrueColourRows {
  int64_t width, height;
  bool topDown;
  uint32_t bits;
  uint64_t offset, stride;
  Masks masks;
};

// Every pixel as RGBA, rows top first; whether any has an alpha of its own.
bool UnpackTrueColour(std::span<const uint8_t> file, const TrueColourRows& l, std::vector<uint8_t>& rgba) {
  rgba.assign(static_cast<std::size_t>(l.width * l.height) * 4, 0);
  bool anyAlpha = false;
  for (int64_t row = 0; row < l.height; ++row) {
    // Stored bottom row first with a height of 3, row 0 lands at y 2.
    const int64_t y = l.topDown ? row : l.height - 1 - row;
    const std::size_t at = static_cast<std::size_t>(l.offset + l.stride * static_cast<uint64_t>(row));
    for (int64_t x = 0; x < l.width; ++x) {
      const uint32_t v = PixelAt(file, at + static_cast<std::size_t>(x) * l.bits / 8, l.bits);
      uint8_t* out = &rgba[static_cast<std::size_t>(y * l.width + x) * 4];
      out[0] = Channel(v, l.masks.red);
      out[1] = Channel(v, l.masks.green);
      out[2] = Channel(v, l.masks.blue);
      out[3] = l.masks.alpha ? Channel(v, l.masks.alpha) : 255;
      // One nonzero alpha anywhere is enough for the caller to keep the alpha channel as stored.
      anyAlpha = anyAlpha || (l.masks.alpha && out[3] != 0);
    }
  }
  return anyAlpha;
}

ColourPicture TrueColourBmp(std::span<const uint8_t> file, ColourPicture picture) {
  if (file.size() < 54) return picture;
  const uint32_t headerBytes = ReadLe32(file, 14);
  if (headerBytes < 40) return picture;
  const int64_t width = static_cast<int32_t>(ReadLe32(file, 18));
  const int64_t storedHeight = static_cast<int32_t>(ReadLe32(file, 22));
  const uint32_t bits = ReadLe16(file, 28), compression = ReadLe32(file, 30);
  // The 64-bit type lets even the lowest 32-bit height be negated without overflow.
  const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
  if ((bits != 16 && bits != 24 && bits != 32) || (compression != 0 && compression != 3)) return picture;
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width * height) > kLargestPicture) return picture;
  const std::optional<Masks> masks = ReadMasks(file, headerBytes, bits, compression);
  if (!masks) return picture;
  // Three pixels of 24 bits take 9 bytes, stored as 12.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits / 8 + 3) / 4 * 4;
  const uint64_t offset = ReadLe32(file, 10);
  // The last row must have its padding too. Passing this test is what lets UnpackTrueColour read
  // each pixel unchecked.
  if (offset + stride * static_cast<uint64_t>(height) > file.size()) {
    picture.reason = "is shorter than its header says.";
    return picture;
  }
  const bool anyAlpha =
      UnpackTrueColour(file, {width, height, storedHeight < 0, bits, offset, stride, *masks}, picture.rgba);
  // Many tools write a 32-bit BMP with its alpha all zero: that is opaque.
  for (std::size_t i = 3; !anyAlpha && i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.usable = true;
  picture.reason.clear();
  return picture;
}

ColourPicture AnyPng(std::span<const uint8_t> file, ColourPicture picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return picture;
  if (uint64_t{image.width} * image.height > kLargestPicture) {
    // The read has begun but will not be finished, so libpng's state must be freed by hand;
    // png_image_finish_read frees it itself, whether it succeeds or fails.
    png_image_free(&image);
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on image.format, so the format has to be set first.
  picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means tightly packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    picture.rgba.clear();
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.usable = true;
  picture.reason.clear();
  return picture;
}

}  // namespace

ColourPicture ReadColourPicture(std::span<const uint8_t> file) {
  ColourPicture picture;
  picture.sheet = DecodeSheet(file);
  if (picture.sheet.usable) {
    picture.usable = picture.paletted = true;
    picture.width = picture.sheet.width;
    picture.height = picture.sheet.height;
  } else {
    picture.reason = picture.sheet.reason;
    if (file.size() >= 8 && file[0] == 0x89 && file[1] == 'P')
      picture = AnyPng(file, std::move(picture));
    else if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M')
      picture = TrueColourBmp(file, std::move(picture));
  }
  // Looks at the alpha bytes only. A palette picture has no rgba, so seeThrough stays false for
  // it.
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
    picture.seeThrough = picture.seeThrough || picture.rgba[i] < 128;
  return picture;
}

}  // namespace poprange
