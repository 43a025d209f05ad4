#include "graphics/sheet_loader.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "graphics/drawing.hpp"

namespace poprange {

namespace {

// Why a file cannot serve as a sheet; each completes "The file NAME.bmp ".
namespace reason {
constexpr std::string_view kCannotRead = "cannot be read.";
constexpr std::string_view kTooLarge = "is too large to be a sheet.";
constexpr std::string_view kNotBmp = "is not a BMP picture.";
constexpr std::string_view kUnknownHeader = "has a picture header of a kind the game does not know.";
constexpr std::string_view kNot256 = "is not an uncompressed picture with 256 colours.";
constexpr std::string_view kBadSize = "has a width or height of 0 or less.";
constexpr std::string_view kShort = "is shorter than its header says.";
}  // namespace reason

// A sheet is 65,078 bytes; a file this much larger is no sheet and is not read in.
constexpr std::uintmax_t kLargestFile = 16u * 1024 * 1024;

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint64_t kCoreHeaderBytes = 12;  // the short OS/2 form: 16-bit sizes, 3-byte colours

uint32_t U16(std::span<const uint8_t> f, uint64_t at) { return static_cast<uint32_t>(f[at] | f[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> f, uint64_t at) { return U16(f, at) | U16(f, at + 2) << 16; }

bool KnownHeader(uint32_t length) {
  // 12 and 16 are OS/2's, 40 to 124 the Windows family; all keep the fields
  // this loader needs where the 40-byte one has them.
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

// Where everything lies, found and checked before anything is touched.
struct Layout {
  int64_t width = 0, rows = 0;
  bool topDown = false;
  uint64_t tableAt = 0, entries = 0, entryBytes = 4;
  uint64_t pixelsAt = 0, stride = 0;
};

SheetReport Refuse(SheetReport report, std::string_view why) {
  report.usable = false;
  report.reason = why;
  return report;
}

SheetReport Examine(std::span<const uint8_t> file, Layout& layout) {
  SheetReport report;
  const uint64_t size = file.size();
  if (size < kFileHeaderBytes + 4 || file[0] != 'B' || file[1] != 'M') return Refuse(report, reason::kNotBmp);

  const uint32_t headerBytes = U32(file, 14);
  if (!KnownHeader(headerBytes)) return Refuse(report, reason::kUnknownHeader);
  if (size < kFileHeaderBytes + headerBytes) return Refuse(report, reason::kShort);

  int64_t height = 0;
  uint32_t compression = 0, coloursUsed = 0;
  if (headerBytes == kCoreHeaderBytes) {
    layout.width = U16(file, 18);
    height = U16(file, 20);
    report.bitsPerPixel = static_cast<int16_t>(U16(file, 24));
    layout.entryBytes = 3;
  } else {
    layout.width = static_cast<int32_t>(U32(file, 18));
    height = static_cast<int32_t>(U32(file, 22));
    report.bitsPerPixel = static_cast<int16_t>(U16(file, 28));
    if (headerBytes >= 20) compression = U32(file, 30);
    if (headerBytes >= 36) coloursUsed = U32(file, 46);
  }
  report.width = static_cast<int>(layout.width);
  report.height = static_cast<int>(height < 0 ? -height : height);

  if (report.bitsPerPixel != 8 || compression != 0) return Refuse(report, reason::kNot256);
  if (layout.width <= 0 || height == 0) return Refuse(report, reason::kBadSize);
  // A negative height means the rows are stored top row first.
  layout.topDown = height < 0;
  layout.rows = height < 0 ? -height : height;

  const uint32_t pixelOffset = U32(file, 10);
  layout.tableAt = kFileHeaderBytes + headerBytes;
  if (pixelOffset != 0 && pixelOffset < layout.tableAt) return Refuse(report, reason::kNotBmp);
  if (headerBytes == kCoreHeaderBytes) {
    // The short form has no count: files hold as many colours as fit before
    // the pixels, 256 at most.
    layout.entries = 256;
    if (pixelOffset != 0) layout.entries = std::min<uint64_t>(256, (pixelOffset - layout.tableAt) / 3);
  } else {
    layout.entries = coloursUsed == 0 ? 256 : coloursUsed;
  }
  const uint64_t tableEnd = layout.tableAt + layout.entries * layout.entryBytes;
  if (tableEnd > size) return Refuse(report, reason::kShort);
  // An offset of 0 is taken, as other readers do, to mean right after the table.
  layout.pixelsAt = pixelOffset != 0 ? pixelOffset : tableEnd;

  // Stored rows are padded to whole 4-byte words; the last row's padding may
  // be missing without harm.
  layout.stride = (static_cast<uint64_t>(layout.width) + 3) / 4 * 4;
  const uint64_t pixelBytes =
      layout.stride * static_cast<uint64_t>(layout.rows - 1) + static_cast<uint64_t>(layout.width);
  if (layout.pixelsAt > size || size - layout.pixelsAt < pixelBytes) return Refuse(report, reason::kShort);

  report.usable = true;
  return report;
}

// Screen coordinate of picture position p from a real edge; nothing when it
// falls outside [0, limit). Checked before the 16-bit conversion so that far
// positions cannot wrap back onto the screen.
bool OnScreen(float edge, int64_t p, int limit, int16_t& out) {
  const float v = std::nearbyint(edge + static_cast<float>(p));
  if (!(v >= 0.0f && v < static_cast<float>(limit))) return false;
  out = static_cast<int16_t>(v);
  return true;
}

}  // namespace

SheetReport LoadSheetBytes(Display& display, Canvas target, std::span<const uint8_t> file, float left, float top) {
  Layout layout;
  SheetReport report = Examine(file, layout);
  if (!report.usable) return report;

  // 6-bit components; entries the file does not hold are black.
  for (uint64_t k = 0; k < 256; ++k) {
    int red = 0, green = 0, blue = 0;
    if (k < layout.entries) {
      const uint64_t at = layout.tableAt + k * layout.entryBytes;
      blue = file[at] / 4;
      green = file[at + 1] / 4;
      red = file[at + 2] / 4;
    }
    display.SetPaletteEntry(static_cast<int>(k), red, green, blue);
  }

  // Rows in the order they are stored, so that if two ever land on the same
  // screen row the later one wins as it always has.
  for (int64_t s = 0; s < layout.rows; ++s) {
    const int64_t r = layout.topDown ? s : layout.rows - 1 - s;
    int16_t y = 0;
    if (!OnScreen(top, r, kScreenHeight, y)) continue;
    const uint8_t* row = file.data() + layout.pixelsAt + static_cast<uint64_t>(s) * layout.stride;
    for (int64_t c = 0; c < layout.width; ++c) {
      int16_t x = 0;
      if (OnScreen(left, c, kScreenWidth, x)) PlotPixel(target, x, y, row[c]);
    }
  }
  return report;
}

SheetReport LoadSheet(Display& display, Canvas target, const std::filesystem::path& path, float left, float top) {
  SheetReport report;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Refuse(report, reason::kCannotRead);
  if (size > kLargestFile) return Refuse(report, reason::kTooLarge);

  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return Refuse(report, reason::kCannotRead);
  return LoadSheetBytes(display, target, bytes, left, top);
}

}  // namespace poprange
