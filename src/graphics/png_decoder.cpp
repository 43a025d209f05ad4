// PNG sheets: palette pictures of 1, 2, 4 or 8 bits, read with libpng. The
// transparency chunk is not used: index 0 is transparent, as in a BMP.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/sheet_decoder.hpp"

namespace poprange {

namespace {

// libpng reports through these; errors jump back to the setjmp of the step
// that is running, so no step holds anything that needs destroying.
constexpr const char* kEndsEarly = "the file ends early";

struct Source {
  std::span<const uint8_t> file;
  std::size_t at = 0;
  char error[160] = {};
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t n) {
  Source& source = *static_cast<Source*>(png_get_io_ptr(png));
  if (source.file.size() - source.at < n) png_error(png, kEndsEarly);
  std::memcpy(out, source.file.data() + source.at, n);
  source.at += n;
}

void OnError(png_structp png, png_const_charp message) {
  Source& source = *static_cast<Source*>(png_get_error_ptr(png));
  std::strncpy(source.error, message, sizeof source.error - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Info {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  int paletteSize = 0;
  png_colorp palette = nullptr;
};

// Reads up to the first pixels; false when libpng gave up.
bool ReadInfo(png_structp png, png_infop info, Info& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int interlace = 0, compression = 0, filter = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &out.depth, &out.colourType, &interlace, &compression, &filter);
  if (out.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_get_PLTE(png, info, &out.palette, &out.paletteSize);
    // One byte a pixel, whatever the depth; indices stay indices.
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
  }
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// What a picture without a palette is, for the message that refuses it.
std::string Kind(const Info& info) {
  const int bits = info.depth * Channels(info.colourType);
  if (info.colourType == PNG_COLOR_TYPE_GRAY || info.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    return "a grey picture of " + std::to_string(bits) + " bits a pixel";
  return "a " + std::to_string(bits) + "-bit picture";
}

class PngReader {
 public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source_, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  DecodedSheet Decode(std::span<const uint8_t> file) {
    DecodedSheet sheet;
    sheet.topDown = true;
    if (!png_ || !info_) return Refuse(std::move(sheet), "cannot be read: out of memory.");
    source_.file = file;
    png_set_read_fn(png_, &source_, ReadFromSource);
    png_set_user_limits(png_, 1u << 20, 1u << 20);
    // Indices past the palette show black; the theme checker counts them.
    png_set_check_for_invalid_index(png_, 0);
    Info info;
    if (!ReadInfo(png_, info_, info)) return Damaged(std::move(sheet));
    sheet.width = static_cast<int>(info.width);
    sheet.height = static_cast<int>(info.height);
    sheet.bitsPerPixel = info.depth * Channels(info.colourType);
    if (info.colourType != PNG_COLOR_TYPE_PALETTE) {
      return Refuse(std::move(sheet), sheet_reason::PaletteNeeded(Kind(info), ".png"));
    }
    if (uint64_t{info.width} * info.height > kLargestPicture)
      return Refuse(std::move(sheet), sheet_reason::TooLarge(info.width, info.height));

    sheet.pixels.assign(uint64_t{info.width} * info.height, 0);
    std::vector<png_bytep> rows(info.height);
    for (png_uint_32 y = 0; y < info.height; ++y) rows[y] = sheet.pixels.data() + uint64_t{y} * info.width;
    if (!ReadRows(png_, rows.data())) {
      sheet.pixels.clear();
      return Damaged(std::move(sheet));
    }
    for (int k = 0; k < info.paletteSize && k < 256; ++k)
      sheet.palette[static_cast<std::size_t>(k)] = {info.palette[k].red, info.palette[k].green, info.palette[k].blue};
    sheet.coloursUsed = std::min(info.paletteSize, 256);
    sheet.usable = true;
    return sheet;
  }

 private:
  static DecodedSheet Refuse(DecodedSheet sheet, std::string why) {
    sheet.reason = std::move(why);
    return sheet;
  }
  DecodedSheet Damaged(DecodedSheet sheet) {
    const std::string said = source_.error;
    if (said == kEndsEarly) return Refuse(std::move(sheet), "is cut short: its picture ends early.");
    return Refuse(std::move(sheet), "is a damaged PNG picture (" + said + ").");
  }

  Source source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

DecodedSheet DecodePng(std::span<const uint8_t> file) { return PngReader().Decode(file); }

}  // namespace poprange
