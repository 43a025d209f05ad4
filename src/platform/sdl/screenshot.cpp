#include "platform/sdl/screenshot.hpp"

#include <SDL.h>

#include <ctime>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/png.hpp"
#include "platform/local_time.hpp"

namespace poprange::sdl {

std::string SaveScreenshot(const std::filesystem::path& userFolder, const Picture& picture) {
  if (picture.pixels == nullptr) return {};  // nothing shown yet
  if (userFolder.empty()) {
    WriteErrorLine(std::string("poprange: no folder for screenshots (SDL: ") + SDL_GetError() + ")");
    return "No folder for screenshots";
  }
  const std::filesystem::path dir = userFolder / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const std::tm local = LocalTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path path = dir / (std::string("poprange-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = dir / (std::string("poprange-") + stamp + "-" + std::to_string(n) + ".png");

  const auto w = static_cast<std::size_t>(picture.width), h = static_cast<std::size_t>(picture.height);
  std::vector<uint8_t> rgb(w * h * 3);
  PictureRgb(picture, rgb.data());
  std::string said = WritePng(path, w, h, rgb.data()) ? "Screenshot saved to " + PathText(path)
                                                      : "Cannot write the screenshot " + PathText(path);
  WriteErrorLine("poprange: " + said);
  return said;
}

}  // namespace poprange::sdl
