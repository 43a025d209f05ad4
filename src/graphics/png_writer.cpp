/*
 * Encodes palette indices and their colours as a PNG in memory with libpng's simplified API; only
 * a complete encoding goes on to ReplaceFileContents.
 */
#include "graphics/png_writer.hpp"

#include <png.h>

#include <cstring>

#include "files/replacement.hpp"

namespace poprange {

std::vector<uint8_t> EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                                      std::span<const uint8_t, kBmpPaletteBytes> rgb) {
  // libpng gets no pixel count, so a short span would be read past its end: 320 x 200 needs 64,000
  // indices.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  png_alloc_size_t size = 0;
  // With a null buffer this only puts the byte count in size; the second call writes. Row stride 0
  // means rows without padding.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, rgb.data())) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, rgb.data())) return {};
  out.resize(size);
  return out;
}

bool WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t, kBmpPaletteBytes> rgb) {
  const std::vector<uint8_t> bytes = EncodePalettePng(width, height, pixels, rgb);
  if (bytes.empty()) return false;
  // An empty answer from ReplaceFileContents counts as success.
  return ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).empty();
}

}  // namespace poprange
