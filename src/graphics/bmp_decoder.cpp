// BMP sheets: 1, 2, 4 or 8 bits per pixel with a colour table, stored plain
// or run-length encoded (RLE8, RLE4), under any of the known headers.
#include <algorithm>
#include <optional>

#include "files/byte_order.hpp"
#include "graphics/sheet_decoder.hpp"

namespace poprange {

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint64_t kCoreHeaderBytes = 12;  // the short OS/2 form: 16-bit sizes, 3-byte colours
constexpr uint32_t kOs2LongHeaderBytes = 64;
// A stored row carries at most 3 bytes of padding; a file cut inside the
// last row's padding has lost nothing.
constexpr uint64_t kPaddingSlack = 3;
// Tools write resolutions like 2835 by 2835 pixels a metre, or half as many
// one way for tall pixels; one side this many times the other is damage.
constexpr int64_t kWildestAspect = 100;

namespace compression {
constexpr uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5;
}

bool KnownHeader(uint32_t length) {
  // 12 and 16 are OS/2's, 40 to 124 the Windows family; all keep the fields
  // this decoder needs where the 40-byte one has them.
  switch (length) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

// The old game chose the header's variant by the field's low 16 bits.
uint32_t HeaderVariant(uint32_t field) {
  const uint32_t low = field & 0xFFFF;
  return low == 40 || low == kCoreHeaderBytes ? low : field;
}

struct Header {
  uint32_t headerBytes = 0, planes = 1, compression = compression::kNone;
  uint32_t coloursUsed = 0, imageBytes = 0;
  int64_t width = 0, height = 0;
  int64_t xPerMetre = 0, yPerMetre = 0;
  int bitsPerPixel = 0;
};

// The header's fields; the caller has seen that the whole header is there.
Header ReadHeader(std::span<const uint8_t> file, uint32_t headerBytes) {
  Header h;
  h.headerBytes = headerBytes;
  if (headerBytes == kCoreHeaderBytes) {
    h.width = ReadLe16(file, 18);
    h.height = ReadLe16(file, 20);
    h.planes = ReadLe16(file, 22);
    h.bitsPerPixel = static_cast<int16_t>(ReadLe16(file, 24));
    return h;
  }
  h.width = static_cast<int32_t>(ReadLe32(file, 18));
  h.height = static_cast<int32_t>(ReadLe32(file, 22));
  h.planes = ReadLe16(file, 26);
  h.bitsPerPixel = static_cast<int16_t>(ReadLe16(file, 28));
  if (headerBytes >= 20) h.compression = ReadLe32(file, 30);
  if (headerBytes >= 24) h.imageBytes = ReadLe32(file, 34);
  if (headerBytes >= 32) {
    h.xPerMetre = static_cast<int32_t>(ReadLe32(file, 38));
    h.yPerMetre = static_cast<int32_t>(ReadLe32(file, 42));
  }
  if (headerBytes >= 36) h.coloursUsed = ReadLe32(file, 46);
  return h;
}

bool IsPaletteDepth(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// What kind of picture the header describes, when it is none the game can use.
std::optional<std::string> KindProblem(const Header& h, bool ignorePlanes) {
  const bool os2 = h.headerBytes == kOs2LongHeaderBytes;
  if (h.bitsPerPixel == 0 && (h.compression == compression::kJpeg || h.compression == compression::kPng) && !os2)
    return sheet_reason::PaletteNeeded(
        h.compression == compression::kJpeg ? "a JPEG picture inside a BMP file" : "a PNG picture inside a BMP file",
        ".bmp");
  if (h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32 || h.bitsPerPixel == 48 ||
      h.bitsPerPixel == 64)
    return sheet_reason::PaletteNeeded("a " + std::to_string(h.bitsPerPixel) + "-bit picture", ".bmp");
  if (!IsPaletteDepth(h.bitsPerPixel))
    return "has " + std::to_string(h.bitsPerPixel) + " bits per pixel, which no BMP picture has.";
  if (h.planes != 1 && !ignorePlanes)
    return "has " + std::to_string(h.planes) + " colour planes, where a BMP picture has 1.";
  switch (h.compression) {
    case compression::kNone:
      return std::nullopt;
    case compression::kRle8:
    case compression::kRle4: {
      const int wants = h.compression == compression::kRle8 ? 8 : 4;
      if (h.bitsPerPixel != wants)
        return "is run-length encoded for " + std::to_string(wants) + " bits per pixel but has " +
               std::to_string(h.bitsPerPixel) + ".";
      if (h.height < 0) return "is run-length encoded and stored top row first, which BMP does not allow.";
      return std::nullopt;
    }
    case compression::kBitFields:
      if (os2) return std::string("is compressed with OS/2's Huffman coding, which the game does not read.");
      return std::string("has colour masks (bit fields), which a palette picture cannot have.");
    default:
      return "is compressed in a way the game does not know (compression " + std::to_string(h.compression) + ").";
  }
}

bool WildAspect(const Header& h) {
  if (h.xPerMetre <= 0 || h.yPerMetre <= 0) return false;  // 0 is "not given"
  const int64_t wide = std::max(h.xPerMetre, h.yPerMetre), narrow = std::min(h.xPerMetre, h.yPerMetre);
  return wide / narrow >= kWildestAspect;
}

// The layout the old game read, fields or no fields: the 40-byte header and
// 8 bits, then a table of 256 colours and the pixels from byte 1078, each
// row exactly width bytes, whatever the other fields say.
constexpr uint64_t kOldTableAt = kFileHeaderBytes + 40;
constexpr uint64_t kOldPixelsAt = kOldTableAt + 256 * 4;

bool OldLayout(const Header& h) { return h.headerBytes == 40 && h.bitsPerPixel == 8; }

uint64_t RowBytes(const Header& h) {
  return (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.bitsPerPixel) + 7) / 8;
}
uint64_t Stride(const Header& h) { return (RowBytes(h) + 3) / 4 * 4; }

// Bytes of the stored rows; the last row's padding may be missing.
uint64_t PixelBytes(const Header& h, int64_t rows) { return Stride(h) * static_cast<uint64_t>(rows - 1) + RowBytes(h); }

// The old game's own reading of the rows: width bytes each, no padding.
uint64_t OldPixelBytes(const Header& h, int64_t rows) {
  return static_cast<uint64_t>(h.width) * static_cast<uint64_t>(rows);
}

// The old game took every compression field as "none". A file of exactly a
// raw sheet's length under a run-length field is raw pixels; any other
// run-length file is decoded, which the old game could not do.
bool OldGameRaw(const Header& h, int64_t rows, uint64_t size) {
  if (!OldLayout(h)) return false;
  if (h.compression != compression::kRle8) return true;
  return size == kOldPixelsAt + OldPixelBytes(h, rows) || size == kOldPixelsAt + PixelBytes(h, rows) ||
         size == kOldPixelsAt + Stride(h) * static_cast<uint64_t>(rows);
}

// Where everything lies, found and checked before anything is decoded.
struct Layout {
  Header header;
  int64_t rows = 0;
  bool topDown = false;
  uint64_t tableAt = 0, entries = 0, entryBytes = 4;
  uint64_t pixelsAt = 0;
  bool unpadded = false;  // rows of exactly width bytes, as the old game read them
};

DecodedSheet Refuse(DecodedSheet sheet, std::string why) {
  sheet.usable = false;
  sheet.reason = std::move(why);
  return sheet;
}

// The colour table: where it lies and how many entries it holds.
std::optional<std::string> PlaceTable(std::span<const uint8_t> file, Layout& l) {
  const Header& h = l.header;
  const uint32_t pixelOffset = ReadLe32(file, 10);
  l.tableAt = kFileHeaderBytes + h.headerBytes;
  if (OldLayout(h) && h.compression == compression::kNone && file.size() >= kOldPixelsAt + OldPixelBytes(h, l.rows)) {
    // Sheets of the old game's time say odd things in fields it never read,
    // and it read the pixels from byte 1078 whatever they said. Only a file
    // that holds a shorter table, as its fields say and its length agrees,
    // is read by them: the old game drew such a file shifted.
    const uint64_t claimedTable = h.coloursUsed == 0 ? 256 : h.coloursUsed;
    const uint64_t claimedAt = pixelOffset != 0 ? pixelOffset : l.tableAt + claimedTable * 4;
    const uint64_t claimedEnd = claimedAt + PixelBytes(h, l.rows);
    const bool shortTable = claimedAt < kOldPixelsAt && claimedAt >= l.tableAt + claimedTable * 4 &&
                            claimedEnd <= file.size() && file.size() - claimedEnd <= kPaddingSlack;
    if (!shortTable) {
      l.entries = 256;
      l.pixelsAt = kOldPixelsAt;
      return std::nullopt;
    }
  }
  if (pixelOffset != 0 && pixelOffset < l.tableAt)
    return "says its pixels start at byte " + std::to_string(pixelOffset) + ", inside its header.";
  const uint64_t fullTable = uint64_t{1} << h.bitsPerPixel;
  if (h.headerBytes == kCoreHeaderBytes) {
    // The short form has no count: files hold as many colours as fit before
    // the pixels.
    l.entryBytes = 3;
    l.entries = fullTable;
    if (pixelOffset != 0) l.entries = std::min<uint64_t>(fullTable, (pixelOffset - l.tableAt) / 3);
  } else {
    l.entries = h.coloursUsed == 0 ? fullTable : h.coloursUsed;
  }
  const uint64_t tableEnd = l.tableAt + l.entries * l.entryBytes;
  if (tableEnd > file.size()) return std::string(sheet_reason::kShort);
  // An offset of 0 is taken, as other readers do, to mean right after the table.
  l.pixelsAt = pixelOffset != 0 ? pixelOffset : tableEnd;
  if (l.pixelsAt > file.size()) return std::string(sheet_reason::kShort);
  return std::nullopt;
}

std::optional<std::string> Examine(std::span<const uint8_t> file, DecodedSheet& sheet, Layout& l) {
  const uint64_t size = file.size();
  if (size < kFileHeaderBytes + 4) return std::string(sheet_reason::kShort);
  const uint32_t headerBytes = HeaderVariant(ReadLe32(file, 14));
  if (!KnownHeader(headerBytes))
    return "has a picture header of " + std::to_string(headerBytes) + " bytes, a kind the game does not know.";
  if (size < kFileHeaderBytes + headerBytes) return std::string(sheet_reason::kShort);
  l.header = ReadHeader(file, headerBytes);
  Header& h = l.header;
  sheet.bitsPerPixel = h.bitsPerPixel;
  sheet.width = static_cast<int>(h.width);
  sheet.height = static_cast<int>(h.height < 0 ? -h.height : h.height);
  // A negative height means the rows are stored top row first.
  l.topDown = h.height < 0;
  l.rows = h.height < 0 ? -h.height : h.height;
  // The old game read the planes, sizes, resolution and compression of its
  // layout without a look; its sheets play whatever those fields say.
  const bool old = OldLayout(h);
  if (OldGameRaw(h, l.rows, size)) h.compression = compression::kNone;
  if (auto problem = KindProblem(h, old)) return problem;
  if (h.width <= 0 || h.height == 0) return std::string(sheet_reason::kBadSize);
  if (!old && WildAspect(h))
    return "says its pixels are " + std::to_string(h.xPerMetre) + " by " + std::to_string(h.yPerMetre) +
           " to the metre: its header is damaged.";
  // A file-size field past the end means bytes are missing.
  if (!old && ReadLe32(file, 2) > size + kPaddingSlack) return std::string(sheet_reason::kShort);
  if (auto problem = PlaceTable(file, l)) return problem;
  if (!old && h.imageBytes > size - l.pixelsAt + kPaddingSlack) return std::string(sheet_reason::kShort);
  // Rows padded to whole words where the file holds them (upright, where
  // the old game sheared them); width bytes each, as it read them, in a
  // file of exactly that many.
  l.unpadded = old && h.compression == compression::kNone && size - l.pixelsAt < PixelBytes(h, l.rows) &&
               size - l.pixelsAt == OldPixelBytes(h, l.rows);
  return std::nullopt;
}

// Plain rows, padded to whole 4-byte words, the highest bits first.
std::optional<std::string> Unpack(std::span<const uint8_t> file, const Layout& l, std::vector<uint8_t>& out) {
  const uint64_t bits = static_cast<uint64_t>(l.header.bitsPerPixel);
  const uint64_t width = static_cast<uint64_t>(l.header.width);
  const uint64_t rowBytes = (width * bits + 7) / 8;
  const uint64_t stride = l.unpadded ? rowBytes : (rowBytes + 3) / 4 * 4;
  // The last row's padding may be missing without harm.
  const uint64_t needed = stride * static_cast<uint64_t>(l.rows - 1) + rowBytes;
  if (file.size() - l.pixelsAt < needed) return std::string(sheet_reason::kShort);
  if (width * static_cast<uint64_t>(l.rows) > kLargestPicture) return sheet_reason::TooLarge(l.header.width, l.rows);

  out.assign(width * static_cast<uint64_t>(l.rows), 0);
  const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
  for (int64_t s = 0; s < l.rows; ++s) {
    const uint64_t r = static_cast<uint64_t>(l.topDown ? s : l.rows - 1 - s);
    const uint8_t* row = file.data() + l.pixelsAt + static_cast<uint64_t>(s) * stride;
    uint8_t* to = out.data() + r * width;
    if (bits == 8) {
      std::copy_n(row, width, to);
      continue;
    }
    for (uint64_t c = 0; c < width; ++c) {
      const uint64_t bit = c * bits;
      to[c] = static_cast<uint8_t>(row[bit / 8] >> (8 - bits - bit % 8)) & mask;
    }
  }
  return std::nullopt;
}

// RLE8 (bits 8) or RLE4 (bits 4), bottom row first. Pixels the codes skip
// stay 0, transparent. A code that would write outside the picture, move
// outside it or read past the data refuses the whole file.
class RleReader {
 public:
  RleReader(std::span<const uint8_t> data, int bits, int64_t width, int64_t rows, std::vector<uint8_t>& out)
      : data_(data), bits_(bits), width_(width), rows_(rows), out_(out) {}

  std::optional<std::string> Run() {
    out_.assign(static_cast<uint64_t>(width_ * rows_), 0);
    while (!finished_) {
      if (data_.size() - at_ < 2) return Ended();
      const uint8_t count = data_[at_], value = data_[at_ + 1];
      at_ += 2;
      if (auto problem = count > 0 ? Repeat(count, value) : Command(value)) return problem;
    }
    return std::nullopt;
  }

 private:
  // Rows as an artist counts them: from the top.
  std::string Where() const {
    return row_ < rows_ ? "row " + std::to_string(rows_ - 1 - row_) : std::string("the space above its top row");
  }
  static uint8_t Nibble(uint8_t pair, int i) { return static_cast<uint8_t>(i % 2 == 0 ? pair >> 4 : pair & 15); }

  std::optional<std::string> Fits(int count) const {
    if (row_ >= rows_) return std::string("has a run in the space above its top row.");
    if (width_ - x_ < count) return "has a run past the right edge of " + Where() + ".";
    return std::nullopt;
  }
  void Put(uint8_t v) { out_[static_cast<uint64_t>((rows_ - 1 - row_) * width_ + x_++)] = v; }

  // Encoders end with an end-of-picture code; past the last row's end of
  // line nothing is lost without it.
  std::optional<std::string> Ended() const {
    if (row_ >= rows_) return std::nullopt;
    return "ends in " + Where() + ", before the picture's end: it is cut short.";
  }

  // count pixels of one value (RLE4: of its two nibbles in turn).
  std::optional<std::string> Repeat(int count, uint8_t value) {
    if (auto problem = Fits(count)) return problem;
    for (int i = 0; i < count; ++i) Put(bits_ == 8 ? value : Nibble(value, i));
    return std::nullopt;
  }

  // A count of 0: the value says what follows.
  std::optional<std::string> Command(uint8_t value) {
    switch (value) {
      case 0:  // end of line
        x_ = 0;
        ++row_;
        return std::nullopt;
      case 1:  // end of picture
        finished_ = true;
        return std::nullopt;
      case 2:
        return Move();
      default:
        return Absolute(value);
    }
  }

  // A delta: right and up by the next two bytes.
  std::optional<std::string> Move() {
    if (data_.size() - at_ < 2) return "ends inside a move in " + Where() + ": it is cut short.";
    const int64_t right = data_[at_], up = data_[at_ + 1];
    at_ += 2;
    if (x_ + right > width_ || row_ + up > rows_)
      return "has a move past the edge of the picture from " + Where() + ".";
    x_ += right;
    row_ += up;
    return std::nullopt;
  }

  // n pixels given one by one, padded to a whole number of 16-bit words.
  std::optional<std::string> Absolute(int n) {
    const uint64_t bytes = bits_ == 8 ? static_cast<uint64_t>(n) : static_cast<uint64_t>(n + 1) / 2;
    if (data_.size() - at_ < bytes) return "ends inside a run in " + Where() + ": it is cut short.";
    if (auto problem = Fits(n)) return problem;
    for (int i = 0; i < n; ++i) Put(bits_ == 8 ? data_[at_ + static_cast<uint64_t>(i)] : Nibble(data_[at_ + i / 2], i));
    at_ += std::min<uint64_t>(bytes + bytes % 2, data_.size() - at_);
    return std::nullopt;
  }

  std::span<const uint8_t> data_;
  int bits_;
  int64_t width_, rows_;
  std::vector<uint8_t>& out_;
  uint64_t at_ = 0;
  int64_t x_ = 0, row_ = 0;  // row_ counts stored rows, the bottom one first
  bool finished_ = false;
};

}  // namespace

bool HasOldSheetHeader(std::span<const uint8_t> file) {
  return file.size() >= 30 && HeaderVariant(ReadLe32(file, 14)) == 40 && static_cast<int16_t>(ReadLe16(file, 28)) == 8;
}

DecodedSheet DecodeBmp(std::span<const uint8_t> file) {
  DecodedSheet sheet;
  Layout l;
  if (auto problem = Examine(file, sheet, l)) return Refuse(std::move(sheet), std::move(*problem));

  std::optional<std::string> problem;
  if (l.header.compression == compression::kNone) {
    problem = Unpack(file, l, sheet.pixels);
  } else if (static_cast<uint64_t>(l.header.width) * static_cast<uint64_t>(l.rows) > kLargestPicture) {
    problem = sheet_reason::TooLarge(l.header.width, l.rows);
  } else {
    problem = RleReader(file.subspan(l.pixelsAt), l.header.bitsPerPixel, l.header.width, l.rows, sheet.pixels).Run();
  }
  if (problem) {
    sheet.pixels.clear();
    return Refuse(std::move(sheet), std::move(*problem));
  }

  const uint64_t read = std::min<uint64_t>(l.entries, sheet.palette.size());
  for (uint64_t k = 0; k < read; ++k) {
    const uint64_t at = l.tableAt + k * l.entryBytes;
    sheet.palette[k] = {file[at + 2], file[at + 1], file[at]};
  }
  sheet.coloursUsed = static_cast<int>(read);
  sheet.topDown = l.topDown;
  sheet.usable = true;
  return sheet;
}

}  // namespace poprange
