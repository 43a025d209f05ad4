/*
 * Saves a picture under a name made from its time, then, for a scale above 1, a second copy
 * enlarged by repeating pixels. The outcome is gathered in one sentence that goes both to standard
 * error and back to the caller. A failed enlargement only changes the end of that sentence, as the
 * first file is already saved.
 */
#include "files/screenshot.hpp"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/png.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

// poprange-<date>-<time>.png, or with -2, -3 when one of that second is there.
fs::path FreeName(const fs::path& dir, const std::tm& taken) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &taken);
  std::error_code ec;
  fs::path path = dir / (std::string("poprange-") + stamp + ".png");
  for (int n = 2; fs::exists(path, ec); ++n)
    path = dir / (std::string("poprange-") + stamp + "-" + std::to_string(n) + ".png");
  return path;
}

}  // namespace

std::string SaveScreenshot(const fs::path& folder, const std::tm& taken, std::size_t width, std::size_t height,
                           const uint8_t* rgb, int scale) {
  if (folder.empty()) {
    WriteErrorLine("poprange: no folder for screenshots (the system names no home folder)");
    return "No folder for screenshots";
  }
  const fs::path dir = folder / "screenshots";
  std::error_code ec;
  // An error here is not looked at: without the folder WritePng fails and that is what gets
  // reported.
  fs::create_directories(dir, ec);
  const fs::path path = FreeName(dir, taken);
  if (!WritePng(path, width, height, rgb)) {
    std::string said = "Cannot write the screenshot " + PathText(path);
    WriteErrorLine("poprange: " + said);
    return said;
  }
  std::string said = "Screenshot saved to " + PathText(path);
  if (scale > 1) {
    const auto n = static_cast<std::size_t>(scale);
    // Each source pixel becomes an n x n block. With width 320 and n 3, large pixel x 7, y 4 comes
    // from x 2, y 1: byte 966 of rgb goes to byte 11541 of large.
    std::vector<uint8_t> large(width * n * height * n * 3);
    for (std::size_t y = 0; y < height * n; ++y)
      for (std::size_t x = 0; x < width * n; ++x)
        std::copy_n(rgb + ((y / n) * width + x / n) * 3, 3, large.data() + (y * width * n + x) * 3);
    fs::path big = path;
    big.replace_filename(PathText(path.stem()) + "-" + std::to_string(scale) + "x.png");
    said += WritePng(big, width * n, height * n, large.data())
                ? ", and " + std::to_string(scale) + "x as large beside it"
                : "; cannot write " + PathText(big);
  }
  WriteErrorLine("poprange: " + said);
  return said;
}

}  // namespace poprange
