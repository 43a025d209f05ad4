#include "graphics/sheet_loader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "graphics/drawing.hpp"
#include "graphics/sheet_decoder.hpp"

namespace poprange {

namespace {

constexpr std::string_view kCannotRead = "cannot be read.";
constexpr std::string_view kTooLarge = "is too large to be a sheet.";

SheetReport Refuse(SheetReport report, std::string_view why) {
  report.usable = false;
  report.reason = why;
  return report;
}

enum class Place : uint8_t { off, on, beyond };

// Screen coordinate of picture position p from a real edge, when it falls in
// [0, limit); beyond when it lies past limit, where every later position
// lies too. Checked before the 16-bit conversion so that far positions
// cannot wrap back onto the screen.
Place OnScreen(float edge, int64_t p, int limit, int16_t& out) {
  const float v = std::nearbyint(edge + static_cast<float>(p));
  if (v >= static_cast<float>(limit)) return Place::beyond;
  if (!(v >= 0.0f)) return Place::off;
  out = static_cast<int16_t>(v);
  return Place::on;
}

}  // namespace

SheetReport LoadSheetBytes(Display& display, Canvas target, std::span<const uint8_t> file, float left, float top) {
  const DecodedSheet sheet = DecodeSheet(file);
  SheetReport report;
  report.usable = sheet.usable;
  report.width = sheet.width;
  report.height = sheet.height;
  report.bitsPerPixel = sheet.bitsPerPixel;
  report.coloursUsed = sheet.coloursUsed;
  report.reason = sheet.reason;
  if (!report.usable) return report;

  // 6-bit components; entries the file does not hold are black.
  for (std::size_t k = 0; k < sheet.palette.size(); ++k) {
    const SheetColour c = sheet.palette[k];
    display.SetPaletteEntry(static_cast<int>(k), c.r / 4, c.g / 4, c.b / 4);
  }

  // Where each column lands is the same on every row: worked out once, as
  // runs of columns that land side by side, so a row is a few block copies.
  struct Run {
    int64_t column = 0;
    int16_t x = 0, count = 0;
  };
  std::vector<Run> runs;
  const int64_t width = sheet.width, rows = sheet.height;
  for (int64_t c = 0; c < width; ++c) {
    int16_t x = 0;
    const Place place = OnScreen(left, c, kScreenWidth, x);
    if (place == Place::beyond) break;  // a wide picture's far columns cost nothing
    if (place != Place::on) continue;
    if (!runs.empty() && runs.back().column + runs.back().count == c && runs.back().x + runs.back().count == x) {
      ++runs.back().count;
    } else {
      runs.push_back(Run{c, x, 1});
    }
  }

  // Rows in the order they are stored, so that if two ever land on the same
  // screen row the later one wins as it always has; within a row the later
  // column wins, as the runs keep the columns' order.
  uint8_t* pixels = target.Pixels();
  for (int64_t s = 0; s < rows; ++s) {
    const int64_t r = sheet.topDown ? s : rows - 1 - s;
    int16_t y = 0;
    if (OnScreen(top, r, kScreenHeight, y) != Place::on) continue;
    const uint8_t* row = sheet.pixels.data() + static_cast<uint64_t>(r * width);
    uint8_t* to = pixels + static_cast<std::ptrdiff_t>(kScreenWidth) * y;
    for (const Run& run : runs) std::memcpy(to + run.x, row + run.column, static_cast<std::size_t>(run.count));
  }
  return report;
}

std::string_view ReadSheetFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return kCannotRead;
  if (size > kLargestSheetFile) return kTooLarge;

  bytes.resize(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    bytes.clear();
    return kCannotRead;
  }
  return {};
}

SheetReport LoadSheet(Display& display, Canvas target, const std::filesystem::path& path, float left, float top) {
  std::vector<uint8_t> bytes;
  if (const std::string_view why = ReadSheetFile(path, bytes); !why.empty()) return Refuse({}, why);
  return LoadSheetBytes(display, target, bytes, left, top);
}

}  // namespace poprange
