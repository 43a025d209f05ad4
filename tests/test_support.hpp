// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace poprange::testing {

// The shared test data beside the checkout, or empty when this clone has none.
inline std::filesystem::path SharedTestData() {
  const std::filesystem::path p = std::filesystem::path(POPRANGE_SOURCE_DIR) / ".." / "shared" / "testdata";
  return std::filesystem::exists(p) ? std::filesystem::canonical(p) : std::filesystem::path{};
}

// A fresh empty folder under the build tree, removed first if it exists.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(POPRANGE_BINARY_DIR) / "scratch" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// All of a file, or empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace poprange::testing

#include <array>
#include <vector>

#include "src/graphics/bmp_writer.hpp"  // spelled out: tests/graphics has a header of this name

namespace poprange::testing {

// A 320 x 200 sheet where every region of the layout holds something visible:
// each picture is a filled block of its own colour with a transparent border,
// the swatch is colour 15 and the palette a ramp.
inline std::vector<uint8_t> TestSheetPixels() {
  std::vector<uint8_t> px(320 * 200, 0);
  auto block = [&](int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1 + 1; y < y2; ++y)
      for (int x = x1 + 1; x < x2; ++x) px[static_cast<std::size_t>(y * 320 + x)] = colour;
  };
  for (int i = 0; i <= 8; ++i) {
    // Ground tiles fill their cell so the backdrop has no holes.
    if (i <= 2) {
      for (int y = 0; y <= 31; ++y)
        for (int x = 33 * i; x <= 33 * i + 31; ++x)
          px[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>(20 + i);
    } else {
      block(33 * i, 0, 33 * i + 31, 31, static_cast<uint8_t>(20 + i));
    }
    block(33 * i, 33, 33 * i + 31, 64, static_cast<uint8_t>(40 + i));
  }
  for (int i = 0; i <= 3; ++i) {
    for (int y = 0; y <= 4; ++y)
      for (int x = 297 + 6 * i; x <= 301 + 6 * i; ++x)
        px[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>(60 + i);
    for (int y = 6; y <= 10; ++y)
      for (int x = 297 + 6 * i; x <= 301 + 6 * i; ++x)
        px[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>(64 + i);
  }
  for (int i = 0; i <= 2; ++i) {
    block(99 + 6 * i, 66, 103 + 6 * i, 90, static_cast<uint8_t>(70 + i));
    block(99 + 6 * i, 92, 103 + 6 * i, 116, static_cast<uint8_t>(73 + i));
  }
  block(0, 66, 97, 113, 80);
  block(117, 66, 164, 113, 81);
  for (int i = 0; i <= 9; ++i) block(166 + 9 * i, 66, 173 + 9 * i, 73, static_cast<uint8_t>(90 + i));
  px[75 * 320 + 166] = 15;
  return px;
}

inline std::array<uint8_t, kBmpPaletteBytes> TestSheetPalette() {
  std::array<uint8_t, kBmpPaletteBytes> rgb{};
  for (std::size_t k = 0; k < 256; ++k) {
    rgb[3 * k] = static_cast<uint8_t>(k);
    rgb[3 * k + 1] = static_cast<uint8_t>(255 - k);
    rgb[3 * k + 2] = static_cast<uint8_t>((k * 7) & 255);
  }
  return rgb;
}

// dataDir/gfx/<name>.bmp holding the test sheet.
inline void WriteTestSheet(const std::filesystem::path& dataDir, const std::string& name) {
  std::filesystem::create_directories(dataDir / "gfx");
  const auto px = TestSheetPixels();
  const auto pal = TestSheetPalette();
  WriteBmp(dataDir / "gfx" / (name + ".bmp"), 320, 200, px, pal);
}

}  // namespace poprange::testing
