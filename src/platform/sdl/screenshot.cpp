/*
 * Writes the shown picture as a PNG at its own size, then a second one enlarged by whole pixels
 * when the scale is above 1. The returned words also report a failure, and are empty when there
 * was no picture.
 */
#include "platform/sdl/screenshot.hpp"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/png.hpp"
#include "platform/local_time.hpp"

namespace poprange::sdl {

std::string SaveScreenshot(const std::filesystem::path& userFolder, const Picture& picture, int scale) {
  if (picture.pixels == nullptr) return {};  // nothing shown yet
  if (userFolder.empty()) {
    WriteErrorLine(std::string("poprange: no folder for screenshots (SDL: ") + SDL_GetError() + ")");
    return "No folder for screenshots";
  }
  const std::filesystem::path dir = userFolder / "screenshots";
  std::error_code ec;
  // A failure here is not reported by itself: it shows when WritePng cannot write into the folder.
  std::filesystem::create_directories(dir, ec);

  const std::tm local = LocalTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path path = dir / (std::string("poprange-") + stamp + ".png");
  // The stamp counts whole seconds, so a second shot within one gets "-2", the next "-3". An error
  // from exists reads as false and ends the search.
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = dir / (std::string("poprange-") + stamp + "-" + std::to_string(n) + ".png");

  const auto w = static_cast<std::size_t>(picture.width), h = static_cast<std::size_t>(picture.height);
  std::vector<uint8_t> rgb(w * h * 3);
  PictureRgb(picture, rgb.data());
  if (!WritePng(path, w, h, rgb.data())) {
    std::string said = "Cannot write the screenshot " + PathText(path);
    WriteErrorLine("poprange: " + said);
    return said;
  }
  std::string said = "Screenshot saved to " + PathText(path);
  if (scale > 1) {
    const auto n = static_cast<std::size_t>(scale);
    std::vector<uint8_t> large(w * n * h * n * 3);
    // Each source pixel becomes an n by n block. With w 320 and n 3, the large pixel (7, 4) comes
    // from (2, 1): byte (320 + 2) * 3 = 966 goes to (4 * 960 + 7) * 3 = 11541.
    for (std::size_t y = 0; y < h * n; ++y)
      for (std::size_t x = 0; x < w * n; ++x)
        std::copy_n(rgb.data() + ((y / n) * w + x / n) * 3, 3, large.data() + (y * w * n + x) * 3);
    std::filesystem::path big = path;
    big.replace_filename(PathText(path.stem()) + "-" + std::to_string(scale) + "x.png");
    said += WritePng(big, w * n, h * n, large.data()) ? ", and " + std::to_string(scale) + "x as large beside it"
                                                      : "; cannot write " + PathText(big);
  }
  WriteErrorLine("poprange: " + said);
  return said;
}

}  // namespace poprange::sdl
