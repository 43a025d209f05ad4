/*
 * Builds an 8-bit uncompressed BMP wholly in memory, then hands the finished bytes to the file
 * replacer. EncodeBmp appends headers, colour table and rows strictly in file order, so each
 * field's place follows from the pushes before it. WriteBmp adds only the storing.
 */
#include "graphics/bmp_writer.hpp"

#include "files/byte_order.hpp"
#include "files/replacement.hpp"

namespace poprange {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 256 * 4;

}  // namespace

std::vector<uint8_t> EncodeBmp(int width, int height, std::span<const uint8_t> pixels,
                               std::span<const uint8_t, kBmpPaletteBytes> rgb) {
  // A negative size counts as 0, which leaves a file of 1078 bytes: headers and table, no rows.
  const auto w = static_cast<uint32_t>(width > 0 ? width : 0);
  const auto h = static_cast<uint32_t>(height > 0 ? height : 0);
  // A width of 5 gives a stride of 8, a width of 8 stays 8.
  const uint32_t stride = (w + 3) / 4 * 4;
  const uint32_t imageBytes = stride * h;

  std::vector<uint8_t> out;
  out.reserve(kPixelOffset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, kPixelOffset + imageBytes);
  PutLe32(out, 0);  // both reserved words
  PutLe32(out, kPixelOffset);

  PutLe32(out, kInfoHeaderBytes);
  PutLe32(out, w);
  PutLe32(out, h);
  PutLe16(out, 1);  // planes
  PutLe16(out, 8);  // bits per pixel
  PutLe32(out, 0);  // no compression
  PutLe32(out, imageBytes);
  PutLe32(out, 2835);  // 72 dots per inch, in dots per metre
  PutLe32(out, 2835);
  PutLe32(out, 256);  // colours used
  PutLe32(out, 0);    // all of them important

  for (std::size_t k = 0; k < 256; ++k) {
    out.push_back(rgb[3 * k + 2]);
    out.push_back(rgb[3 * k + 1]);
    out.push_back(rgb[3 * k]);
    out.push_back(0);
  }

  // The test comes before the decrement, so r runs from h - 1 down to 0 and a height of 0 writes
  // nothing.
  for (uint32_t r = h; r-- > 0;) {
    for (uint32_t c = 0; c < stride; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * w + c;
      // Padding columns get 0, and so do pixels beyond the end of a span shorter than the picture.
      out.push_back(c < w && i < pixels.size() ? pixels[i] : 0);
    }
  }
  return out;
}

bool WriteBmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
              std::span<const uint8_t, kBmpPaletteBytes> rgb) {
  const std::vector<uint8_t> bytes = EncodeBmp(width, height, pixels, rgb);
  // An empty result from the replacer counts as success.
  return ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).empty();
}

}  // namespace poprange
