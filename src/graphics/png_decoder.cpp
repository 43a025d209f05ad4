// PNG sheets: palette pictures of 1, 2, 4 or 8 bits, read with libpng. The
// transparency chunk is not used: index 0 is transparent, as in a BMP.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "graphics/sheet_decoder.hpp"

namespace poprange {

namespace {

// libpng reports through these; errors jump back to the setjmp of the step
// that is running, so no step holds anything that needs destroying.
struct Source {
  std::span<const uint8_t> file;
  char error[160] = {};
};

void OnError(png_structp png, png_const_charp message) {
  Source& source = *static_cast<Source*>(png_get_error_ptr(png));
  std::strncpy(source.error, message, sizeof source.error - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Info {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  int paletteSize = 0;
  png_colorp palette = nullptr;
};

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

// A sheet is read as its bytes come, and no further than its last row: data
// after the picture (a zlib bomb behind the rows) is never inflated.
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
    sheet_.topDown = true;
    if (!png_ || !info_) return Refuse("cannot be read: out of memory.");
    source_.file = file;
    png_set_user_limits(png_, 1u << 20, 1u << 20);
    // No chunk may take more than the largest sheet file could hold.
    png_set_chunk_malloc_max(png_, kLargestSheetFile);
    // What libpng would let pass with a warning is damage all the same.
    png_set_benign_errors(png_, 0);
    // Text, profiles, suggested palettes and the like are skipped unread.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Indices past the palette show black; the theme checker counts them.
    png_set_check_for_invalid_index(png_, 0);
    png_set_progressive_read_fn(png_, this, OnInfo, OnRow, nullptr);
    if (!Feed(file)) return refusal_.empty() ? Damaged() : Refuse(refusal_);
    if (!done_) return Refuse("is cut short: its picture ends early.");
    for (int k = 0; k < header_.paletteSize && k < 256; ++k)
      sheet_.palette[static_cast<std::size_t>(k)] = {header_.palette[k].red, header_.palette[k].green,
                                                     header_.palette[k].blue};
    sheet_.coloursUsed = std::min(header_.paletteSize, 256);
    sheet_.usable = true;
    return std::move(sheet_);
  }

 private:
  static PngReader& Of(png_structp png) { return *static_cast<PngReader*>(png_get_progressive_ptr(png)); }

  // The file in small pieces until the last row is in; false when libpng
  // gave up or the header refused the picture.
  bool Feed(std::span<const uint8_t> file) {
    if (setjmp(png_jmpbuf(png_))) return done_;
    constexpr std::size_t kPiece = 4096;
    for (std::size_t at = 0; at < file.size() && !done_; at += kPiece) {
      const std::size_t n = std::min(kPiece, file.size() - at);
      png_process_data(png_, info_, const_cast<png_bytep>(file.data() + at), n);
    }
    return true;
  }

  static void OnInfo(png_structp png, png_infop info) {
    PngReader& r = Of(png);
    Info& h = r.header_;
    int compression = 0, filter = 0;
    png_get_IHDR(png, info, &h.width, &h.height, &h.depth, &h.colourType, &h.interlace, &compression, &filter);
    r.sheet_.width = static_cast<int>(h.width);
    r.sheet_.height = static_cast<int>(h.height);
    r.sheet_.bitsPerPixel = h.depth * Channels(h.colourType);
    // Said whole before the jump out, which skips every destructor on the way.
    if (h.colourType != PNG_COLOR_TYPE_PALETTE) {
      r.refusal_ = sheet_reason::PaletteNeeded(Kind(h), ".png");
    } else if (uint64_t{h.width} * h.height > kLargestPicture) {
      r.refusal_ = sheet_reason::TooLarge(h.width, h.height);
    }
    if (!r.refusal_.empty()) png_longjmp(png, 1);
    png_get_PLTE(png, info, &h.palette, &h.paletteSize);
    // One byte a pixel, whatever the depth; indices stay indices.
    png_set_packing(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The pass that brings the last row: the last one with any pixels.
    for (int pass = passes - 1; pass > 0; --pass)
      if (PNG_PASS_COLS(h.width, pass) > 0 && PNG_PASS_ROWS(h.height, pass) > 0) {
        r.lastPass_ = pass;
        break;
      }
    r.sheet_.pixels.assign(uint64_t{h.width} * h.height, 0);
  }

  static void OnRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    PngReader& r = Of(png);
    const Info& h = r.header_;
    if (number >= h.height) return;
    png_progressive_combine_row(png, r.sheet_.pixels.data() + uint64_t{number} * h.width, row);
    if (number + 1 == h.height && pass == r.lastPass_) {
      // Straight out: nothing after the last row is read or inflated.
      r.done_ = true;
      png_longjmp(png, 1);
    }
  }

  DecodedSheet Refuse(std::string why) {
    sheet_.pixels.clear();
    sheet_.reason = std::move(why);
    return std::move(sheet_);
  }
  DecodedSheet Damaged() {
    const std::string said = source_.error;
    if (said.empty()) return Refuse("is cut short: its picture ends early.");
    return Refuse("is a damaged PNG picture (" + said + ").");
  }

  Source source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  DecodedSheet sheet_;
  Info header_;
  int lastPass_ = 0;
  bool done_ = false;
  std::string refusal_;
};

}  // namespace

DecodedSheet DecodePng(std::span<const uint8_t> file) { return PngReader().Decode(file); }

}  // namespace poprange
