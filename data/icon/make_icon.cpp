// Writes the installed icons, <out>/<size>.png, from the game's icon art,
// and <out>/poprange.ico of them all for the Windows program's resource.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/byte_order.hpp"
#include "files/png.hpp"
#include "platform/icon_art.hpp"

namespace {

using poprange::PutLe16;
using poprange::PutLe32;

// An icon file whose images are the PNGs as they are, as Windows reads them
// since Vista: the header, one entry a size, then the PNGs.
bool WriteIco(const std::filesystem::path& out, const std::vector<std::pair<int, std::vector<uint8_t>>>& pngs) {
  std::vector<uint8_t> ico;
  PutLe16(ico, 0);
  PutLe16(ico, 1);  // an icon, not a cursor
  PutLe16(ico, static_cast<uint32_t>(pngs.size()));
  uint32_t at = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& [size, png] : pngs) {
    ico.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));  // 0 is 256
    ico.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    ico.push_back(0);  // no palette
    ico.push_back(0);
    PutLe16(ico, 1);   // planes
    PutLe16(ico, 32);  // bits per pixel
    PutLe32(ico, static_cast<uint32_t>(png.size()));
    PutLe32(ico, at);
    at += static_cast<uint32_t>(png.size());
  }
  for (const auto& entry : pngs) ico.insert(ico.end(), entry.second.begin(), entry.second.end());
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::pair<int, std::vector<uint8_t>>> pngs;
  for (int i = 2; i < argc; ++i) {
    const int size = std::stoi(argv[i]);
    const std::filesystem::path out = dir / (std::to_string(size) + ".png");
    const auto rgb = poprange::IconRgb(size);
    if (!poprange::WritePng(out, static_cast<std::size_t>(size), static_cast<std::size_t>(size), rgb.data())) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", out.string().c_str());
      return 1;
    }
    std::ifstream written(out, std::ios::binary);
    if (size <= 256) pngs.emplace_back(size, std::vector<uint8_t>(std::istreambuf_iterator<char>(written), {}));
  }
  if (!WriteIco(dir / "poprange.ico", pngs)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", (dir / "poprange.ico").string().c_str());
    return 1;
  }
  return 0;
}
