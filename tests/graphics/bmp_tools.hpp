// A small BMP writer for the graphics tests, plus the helpers they share:
// running outside tools (ImageMagick, Pillow) and comparing with what they read.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
// pclose gives the exit code itself there.
#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
#else
#include <sys/wait.h>
#endif

#include "graphics/image.hpp"
#include "platform/platform.hpp"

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

// A picture of indices in a colour table's first `colours` RGB triples, as
// the game keeps a palette.
inline Picture IndexedPicture(int width, int rows, std::vector<uint8_t> pixels, std::span<const uint8_t> rgb,
                              std::size_t colours = 256) {
  Picture p{.width = width, .rows = rows, .pixels = std::move(pixels), .palette = {}};
  for (std::size_t k = 0; k < colours; ++k) p.palette.push_back({rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]});
  return p;
}

struct BmpLayout {
  uint32_t headerBytes = 40;  // 12 writes the short OS/2 form
  uint16_t bitsPerPixel = 8;
  uint32_t compression = 0;                            // 1 with 8 bits writes RLE8, 2 with 4 bits RLE4
  bool topDown = false;                                // a negative height, rows top first
  std::optional<uint32_t> coloursUsed = std::nullopt;  // the field; default the palette's size
  uint32_t gap = 0;                                    // unused bytes between the colour table and the pixels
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

// Runs of one row in the RLE8 (bits 8) or RLE4 (bits 4) code: equal pixels
// as counted runs, the others as absolute runs padded to 16 bits.
inline void EncodeRleRow(const uint8_t* px, int width, int bits, std::vector<uint8_t>& out) {
  int x = 0;
  while (x < width) {
    int same = 1;
    while (x + same < width && same < 255 && px[x + same] == px[x]) ++same;
    if (same >= 2) {
      out.push_back(static_cast<uint8_t>(same));
      out.push_back(bits == 8 ? px[x] : static_cast<uint8_t>(px[x] << 4 | px[x]));
      x += same;
      continue;
    }
    int n = 1;  // up to the next pair of equal pixels
    while (x + n < width && n < 255 && !(x + n + 1 < width && px[x + n] == px[x + n + 1])) ++n;
    if (n < 3) {  // absolute runs start at 3
      for (int i = 0; i < n; ++i)
        out.insert(out.end(), {1, static_cast<uint8_t>(bits == 8 ? px[x + i] : px[x + i] << 4)});
    } else {
      out.insert(out.end(), {0, static_cast<uint8_t>(n)});
      std::vector<uint8_t> data;
      for (int i = 0; i < n; ++i) {
        if (bits == 8) {
          data.push_back(px[x + i]);
        } else if (i % 2 == 0) {
          data.push_back(static_cast<uint8_t>(px[x + i] << 4));
        } else {
          data.back() = static_cast<uint8_t>(data.back() | px[x + i]);
        }
      }
      if (data.size() % 2) data.push_back(0);
      out.insert(out.end(), data.begin(), data.end());
    }
    x += n;
  }
}

// The pixel data of a file: rows bottom first unless topDown, each packed
// at bits per pixel (the highest bits first) and padded to 4 bytes, or
// run-length encoded when compressed.
inline std::vector<uint8_t> EncodePixels(const Picture& p, const BmpLayout& l) {
  std::vector<uint8_t> out;
  const bool rle = (l.compression == 1 && l.bitsPerPixel == 8) || (l.compression == 2 && l.bitsPerPixel == 4);
  // Fields that claim a depth the writer cannot pack get 8-bit rows.
  const int bits = l.bitsPerPixel == 1 || l.bitsPerPixel == 2 || l.bitsPerPixel == 4 ? l.bitsPerPixel : 8;
  const std::size_t stride = (static_cast<std::size_t>(p.width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  for (int s = 0; s < p.rows; ++s) {
    const int y = l.topDown ? s : p.rows - 1 - s;
    const uint8_t* px = p.pixels.data() + static_cast<std::size_t>(y * p.width);
    if (rle) {
      EncodeRleRow(px, p.width, bits, out);
      out.insert(out.end(), {0, static_cast<uint8_t>(s == p.rows - 1 ? 1 : 0)});  // end of line, of picture
      continue;
    }
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x * bits);
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | px[x] << (8 - bits - static_cast<int>(bit % 8)));
    }
    const std::size_t used = (static_cast<std::size_t>(p.width * bits) + 7) / 8;
    for (std::size_t x = used; x < stride; ++x) row[x] = bits == 8 ? 0xEE : 0;  // padding
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Writes the picture's pixels as the layout says: packed at 1, 2, 4 or 8
// bits, or as RLE8 or RLE4; for any other depth the fields claim, as 8-bit
// rows. The colour table is the picture's palette.
inline std::vector<uint8_t> EncodeBmp(const Picture& p, const BmpLayout& l = {}) {
  const bool core = l.headerBytes == 12;
  const std::size_t entryBytes = core ? 3 : 4;
  const std::size_t tableAt = 14 + l.headerBytes;
  const std::size_t pixelsAt = tableAt + p.palette.size() * entryBytes + l.gap;
  const std::vector<uint8_t> pixels = EncodePixels(p, l);
  std::vector<uint8_t> f(pixelsAt, 0);
  f.insert(f.end(), pixels.begin(), pixels.end());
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
    if (l.headerBytes >= 24) Put32(f, 34, static_cast<uint32_t>(pixels.size()));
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
  return f;
}

// The same picture with its indices folded into bits bits (index 0 stays 0)
// and a palette of that many entries, for files of fewer bits.
inline Picture Fewer(Picture p, int bits) {
  const int colours = 1 << bits;
  for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(v % colours);
  p.palette.resize(static_cast<std::size_t>(colours));
  return p;
}

// The same picture with runs of equal pixels along its rows, 1 to 301 long.
inline Picture InRuns(Picture p) {
  for (int y = 0; y < p.rows; ++y) {
    int run = y % 7 + 1;
    for (int x = 0; x < p.width; x += run, run = run * 5 % 301 + 1)
      for (int i = 1; i < run && x + i < p.width; ++i)
        p.pixels[static_cast<std::size_t>(y * p.width + x + i)] = p.At(x, y);
  }
  return p;
}

// The old game's reading of a file, step by step as it did it: the header's
// variant from the low 16 bits of its length, 8 bits or nothing, 256
// colours from byte 54, then width x height bytes from byte 1078, bottom row
// first, each row exactly width bytes. What lands on a 320 x 200 screen that
// held untouched everywhere; drawn is false where it plots nothing and sets
// no colour. The file must hold what it reads.
struct OldReading {
  bool drawn = false;
  std::vector<Colour> palette;  // 256 entries when drawn
  std::vector<uint8_t> screen;  // 320 x 200
};
inline OldReading ReadAsTheOldGame(const std::vector<uint8_t>& f, uint8_t untouched) {
  auto u16 = [&f](std::size_t at) { return static_cast<uint16_t>(f.at(at) | f.at(at + 1) << 8); };
  auto s32 = [&](std::size_t at) { return static_cast<int32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
  OldReading old;
  old.screen.assign(320 * 200, untouched);
  if (static_cast<int16_t>(u16(14)) != 40 || static_cast<int16_t>(u16(28)) != 8) return old;
  old.drawn = true;
  for (std::size_t k = 0; k < 256; ++k) old.palette.push_back({f.at(56 + 4 * k), f.at(55 + 4 * k), f.at(54 + 4 * k)});
  const int32_t width = s32(18), height = s32(22);
  std::size_t at = 1078;
  for (int32_t r = height - 1; r >= 0; --r)
    for (int32_t c = 0; c < width; ++c) {
      const uint8_t v = f.at(at++);
      if (c < 320 && r < 200) old.screen[static_cast<std::size_t>(320 * r + c)] = v;
    }
  return old;
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

#ifdef POPRANGE_SYSTEM_TEST  // only the system tests start other programs (tests/CMakeLists.txt)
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

inline bool HaveImageMagick() {
  const CommandResult r = RunCommand("convert -version");
  return r.status == 0 && r.output.find("ImageMagick") != std::string::npos;
}

// Debian's Python with Pillow; the one on PATH may be another without it.
inline constexpr const char* kSystemPython = "/usr/bin/python3";
inline bool HavePillow() {
  return std::filesystem::exists(kSystemPython) &&
         RunCommand(std::string(kSystemPython) + " -c 'import PIL.Image'").status == 0;
}

// What Pillow makes of a file: its mode ("P", "L", "1", "RGB", ... or "error"),
// size, and for paletted modes the indices (rows top first) and the palette
// as RGB bytes; rgb is every pixel's colour.
struct PillowPicture {
  std::string mode;
  int width = 0, height = 0;
  std::vector<uint8_t> indices, palette, rgb;
  bool Paletted() const { return mode == "P" || mode == "L" || mode == "1"; }
};

inline constexpr const char* kPillowDump = R"(import os, sys
from PIL import Image
out = sys.argv[1]
for i, path in enumerate(sys.argv[2:]):
    base = os.path.join(out, str(i))
    try:
        im = Image.open(path)
        im.load()
    except Exception as e:
        open(base + ".txt", "w").write("error 0 0 " + type(e).__name__ + "\n")
        continue
    open(base + ".txt", "w").write("%s %d %d\n" % (im.mode, im.width, im.height))
    if im.mode in ("P", "L", "1"):
        if im.mode == "1":
            # Pillow's two-colour mode: black and white, whatever the table said.
            idx, pal = bytes(1 if v else 0 for v in im.getdata()), bytes([0, 0, 0, 255, 255, 255])
        elif im.mode == "P":
            idx, pal = im.tobytes(), bytes(im.getpalette() or [])
        else:
            idx, pal = im.tobytes(), bytes(v for k in range(256) for v in (k, k, k))
        open(base + ".idx", "wb").write(idx)
        open(base + ".pal", "wb").write(pal)
    open(base + ".rgb", "wb").write(im.convert("RGB").tobytes())
)";

// Opens every file with Pillow in one run of Python; one entry per file, in order.
inline std::vector<PillowPicture> ReadWithPillow(const std::vector<std::filesystem::path>& files,
                                                 const std::filesystem::path& scratch) {
  const std::filesystem::path script = scratch / "pillow_dump.py";
  {
    std::ofstream out(script);
    out << kPillowDump;
  }
  std::string command = std::string(kSystemPython) + " " + Quoted(script) + " " + Quoted(scratch);
  for (const auto& f : files) command += " " + Quoted(f);
  const CommandResult run = RunCommand(command);
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<PillowPicture> pictures;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path base = scratch / std::to_string(i);
    PillowPicture p;
    std::ifstream info(base.string() + ".txt");
    info >> p.mode >> p.width >> p.height;
    if (p.Paletted()) {
      p.indices = ReadAll(base.string() + ".idx");
      p.palette = ReadAll(base.string() + ".pal");
    }
    if (p.mode != "error") p.rgb = ReadAll(base.string() + ".rgb");
    pictures.push_back(std::move(p));
  }
  return pictures;
}

// What of a reading must agree. Colours are compared through the pixels,
// since a converting tool may renumber the palette.
struct Agreement {
  bool indices = true;  // the same index at every pixel
  bool colours = true;  // the same colour at every pixel (6 bits against 8)
  bool palette = true;  // all 256 entries, black past Pillow's table
};

// The loaded picture agrees with Pillow's reading on the part that lands on
// the screen, and nothing else of the screen is touched.
inline void ExpectSameAsPillow(const PillowPicture& pil, const Palette& palette, const ScreenImage& target,
                               uint8_t untouched, Agreement agree) {
  ASSERT_TRUE(pil.Paletted()) << "Pillow read it as " << pil.mode;
  const int w = std::min(pil.width, 320), h = std::min(pil.height, 200);
  ASSERT_EQ(pil.indices.size(), static_cast<std::size_t>(pil.width * pil.height));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t got = target.Bytes()[4 + 320 * y + x];
      if (x >= w || y >= h) {
        ASSERT_EQ(got, untouched) << "outside the picture at (" << x << ", " << y << ")";
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(y * pil.width + x);
      if (agree.indices) {
        ASSERT_EQ(got, pil.indices[at]) << "index at (" << x << ", " << y << ")";
      }
      const Rgb6 c = palette[got];
      if (agree.colours) {
        ASSERT_EQ((std::array<int, 3>{c.r, c.g, c.b}),
                  (std::array<int, 3>{pil.rgb[3 * at] / 4, pil.rgb[3 * at + 1] / 4, pil.rgb[3 * at + 2] / 4}))
            << "colour at (" << x << ", " << y << ")";
      }
    }
  if (!agree.palette) return;
  for (std::size_t k = 0; k < 256; ++k) {
    std::array<int, 3> want{0, 0, 0};
    if (3 * k + 2 < pil.palette.size())
      want = {pil.palette[3 * k] / 4, pil.palette[3 * k + 1] / 4, pil.palette[3 * k + 2] / 4};
    ASSERT_EQ((std::array<int, 3>{palette[k].r, palette[k].g, palette[k].b}), want) << "palette entry " << k;
  }
}

#endif  // POPRANGE_SYSTEM_TEST

}  // namespace poprange::testing
