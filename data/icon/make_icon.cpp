// Writes the installed icons, <out>/<size>.png, from the game's icon art.
#include <cstdio>
#include <filesystem>
#include <string>

#include "files/png.hpp"
#include "platform/sdl/icon_art.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With ec given, a failure does not throw; a directory that could not be made shows up as a
  // failed write below.
  std::filesystem::create_directories(dir, ec);
  for (int i = 2; i < argc; ++i) {
    const int size = std::stoi(argv[i]);
    const std::filesystem::path out = dir / (std::to_string(size) + ".png");
    const auto rgb = poprange::sdl::IconRgb(size);
    // The first icon that cannot be written ends the run; those written before it stay on disk.
    if (!poprange::WritePng(out, static_cast<std::size_t>(size), static_cast<std::size_t>(size), rgb.data())) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", out.string().c_str());
      return 1;
    }
  }
  return 0;
}
