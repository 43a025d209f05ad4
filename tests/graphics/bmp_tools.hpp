// A small BMP writer for the graphics tests, plus the helpers they share:
// running an outside tool and reading back what it wrote.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace poprange::testing {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

// A paletted picture as seen: rows top first.
struct Picture {
  int width = 0, rows = 0;
  std::vector<uint8_t> pixels;  // width * rows indices
  std::vector<Colour> palette;  // written as the colour table
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The same scrambled pattern wherever it is asked for: every index used, no
// two rows alike, and a palette of 256 distinct colours.
inline Picture PatternPicture(int width, int rows, uint32_t seed = 1) {
  Picture p;
  p.width = width;
  p.rows = rows;
  uint32_t s = seed * 2654435761u + 12345u;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<uint8_t>(s >> 24);
  };
  for (int i = 0; i < width * rows; ++i) p.pixels.push_back(next());
  for (int k = 0; k < 256; ++k)
    p.palette.push_back({static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 37 + 11)});
  return p;
}

struct BmpLayout {
  uint32_t headerBytes = 40;   // 12 writes the short OS/2 form
  uint16_t bitsPerPixel = 8;
  uint32_t compression = 0;
  bool topDown = false;        // a negative height, rows top first
  std::optional<uint32_t> coloursUsed = std::nullopt;  // the field; default the palette's size
  uint32_t gap = 0;            // unused bytes between the colour table and the pixels
  std::optional<uint32_t> pixelOffset = std::nullopt;  // the field; default where the pixels are
  std::optional<int32_t> width = std::nullopt, height = std::nullopt;  // the fields; default the picture's
};

inline void Put16(std::vector<uint8_t>& f, std::size_t at, uint32_t v) {
  f[at] = static_cast<uint8_t>(v);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& f, std::size_t at, uint32_t v) {
  Put16(f, at, v & 0xFFFF);
  Put16(f, at + 2, v >> 16);
}

// Writes the picture as an uncompressed 8-bit file (the fields may claim
// otherwise); rows padded to 4 bytes, bottom row first unless topDown.
inline std::vector<uint8_t> EncodeBmp(const Picture& p, const BmpLayout& l = {}) {
  const bool core = l.headerBytes == 12;
  const std::size_t entryBytes = core ? 3 : 4;
  const std::size_t tableAt = 14 + l.headerBytes;
  const std::size_t pixelsAt = tableAt + p.palette.size() * entryBytes + l.gap;
  const std::size_t stride = (static_cast<std::size_t>(p.width) + 3) / 4 * 4;
  std::vector<uint8_t> f(pixelsAt + stride * static_cast<std::size_t>(p.rows), 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, l.pixelOffset.value_or(static_cast<uint32_t>(pixelsAt)));
  Put32(f, 14, l.headerBytes);
  const int32_t width = l.width.value_or(p.width);
  const int32_t height = l.height.value_or(l.topDown ? -p.rows : p.rows);
  if (core) {
    Put16(f, 18, static_cast<uint32_t>(width));
    Put16(f, 20, static_cast<uint32_t>(height));
    Put16(f, 22, 1);
    Put16(f, 24, l.bitsPerPixel);
  } else {
    Put32(f, 18, static_cast<uint32_t>(width));
    Put32(f, 22, static_cast<uint32_t>(height));
    Put16(f, 26, 1);
    Put16(f, 28, l.bitsPerPixel);
    if (l.headerBytes >= 20) Put32(f, 30, l.compression);
    if (l.headerBytes >= 24) Put32(f, 34, static_cast<uint32_t>(stride * static_cast<std::size_t>(p.rows)));
    if (l.headerBytes >= 36) Put32(f, 46, l.coloursUsed.value_or(static_cast<uint32_t>(p.palette.size())));
  }
  for (std::size_t k = 0; k < p.palette.size(); ++k) {
    const std::size_t at = tableAt + k * entryBytes;
    f[at] = p.palette[k].b;
    f[at + 1] = p.palette[k].g;
    f[at + 2] = p.palette[k].r;
    if (!core) f[at + 3] = 0xA5;  // the unused byte, never read
  }
  for (std::size_t g = 0; g < l.gap; ++g) f[pixelsAt - l.gap + g] = static_cast<uint8_t>(0xC3 ^ g);
  for (int s = 0; s < p.rows; ++s) {
    const int y = l.topDown ? s : p.rows - 1 - s;
    uint8_t* row = f.data() + pixelsAt + static_cast<std::size_t>(s) * stride;
    for (int x = 0; x < p.width; ++x) row[x] = p.At(x, y);
    for (std::size_t x = static_cast<std::size_t>(p.width); x < stride; ++x) row[x] = 0xEE;  // padding
  }
  return f;
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command; its exit status and what it printed.
struct CommandResult {
  int status = -1;
  std::string output;
};
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  result.status = pclose(pipe);
  return result;
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Debian's Python with Pillow; the one on PATH may be another without it.
inline constexpr const char* kSystemPython = "/usr/bin/python3";
inline bool HavePillow() {
  return std::filesystem::exists(kSystemPython) &&
         RunCommand(std::string(kSystemPython) + " -c 'import PIL.Image'").status == 0;
}

}  // namespace poprange::testing
