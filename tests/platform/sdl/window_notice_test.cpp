// Every notice the program shows, drawn by the window and read back pixel by
// pixel: each character of it is its glyph, in the port's ink, at the
// picture's scale, and there is no other ink. Runs on SDL's offscreen video
// driver, so no display is needed; skipped where SDL has none.
#include "platform/sdl/window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.hpp"
#include "platform/pc_text.hpp"
#include "platform/screen_layout.hpp"

namespace poprange::sdl {
namespace {

constexpr uint32_t kInk = 0xFFF4C0;  // the notice's ink, drawn opaque

class WindowNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// The texts the program's waits and the replay show; the table's name entry
// with a character left out; F12's longest.
const std::vector<std::string> kNotices = {
    "Time's up: click or press a key",
    "Time's up, and a place is yours: click, or start typing your name",
    "Type your name, then Enter",
    "Type your name, then Enter (that character is not the PC's: left out)",
    "Click or press a key to end",
    // A touch screen's and a controller's words, the longest of each.
    "Time's up, and a place is yours: tap to go on",
    "Type your name, then Done",
    "Time's up, and a place is yours: press A, then turn the letters",
    "Your name: up and down turn the letter, right takes the next, A ends",
    "Replay",
    "Replay 8x",
    "Replay 1/8x",
    "Replay paused: Space goes on",
    "Replay over: click or press a key",
    "Replay paused: tap to go on",
    "Replay over: tap to close",
    std::string("Screenshot saved to /home/player/.local/share/poprange/screenshots/") +
        "poprange-20270104-120000.png, and 3x as large beside it",
};

// What the window shows after Draw, as 0xRRGGBB pixels in rows of w; false
// when it cannot be read.
bool ReadShown(const Window& window, Presenter presenter, std::vector<uint32_t>& pixels, int& w, int& h) {
  SDL_Window* shown = window.Handle();
  if (presenter == Presenter::Surface) {
    // Words of the kinds the window writes, red in the third byte.
    const SDL_Surface* s = SDL_GetWindowSurface(shown);
    if (s == nullptr) return false;
    w = s->w;
    h = s->h;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                  static_cast<const uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                  static_cast<std::size_t>(w) * 4);
  } else {
    SDL_Renderer* renderer = SDL_GetRenderer(shown);
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_XRGB8888, pixels.data(), w * 4) != 0) return false;
  }
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return true;
}

// Which of the window's w-wide pixels the notice's glyphs ink, each pixel
// of a glyph a scale x scale square.
std::vector<bool> GlyphInk(std::string_view pc, const NoticePlace& place, int w, int h) {
  std::vector<bool> inked(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  auto ink = [&](int x, int y) {
    for (int dy = 0; dy < place.scale; ++dy)
      for (int dx = 0; dx < place.scale; ++dx)
        inked[static_cast<std::size_t>((place.rect.y + y * place.scale + dy) * w + place.rect.x + x * place.scale +
                                       dx)] = true;
  };
  for (int l = 0; l < place.lines; ++l) {
    const NoticeLine& line = place.line[static_cast<std::size_t>(l)];
    const int left = 4 + (place.chars - line.chars) * 4;
    for (int i = 0; i < line.chars; ++i) {
      const auto& glyph = Glyph(static_cast<unsigned char>(pc[static_cast<std::size_t>(line.start + i)]));
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0) ink(left + i * 8 + gx, 2 + 10 * l + gy);
    }
  }
  return inked;
}

TEST_F(WindowNotice, EveryNoticeIsItsGlyphsAtThePicturesScale) {
  for (const Presenter presenter : {Presenter::Surface, Presenter::Gpu}) {
    Window window;
    WindowSettings options;
    options.scale = 3;
    options.presenter = presenter;
    std::string error;
    if (!window.Open(options, error)) GTEST_SKIP() << "no window: " << error;
    std::array<uint8_t, 320 * 200> black{};
    const Palette palette{};
    window.Keep(Picture{black.data(), 320, 200, &palette});
    for (const std::string& text : kNotices) {
      SCOPED_TRACE(text);
      window.SetNotice(text);
      window.Draw();
      std::vector<uint32_t> shown;
      int w = 0, h = 0;
      ASSERT_TRUE(ReadShown(window, presenter, shown, w, h));
      ASSERT_EQ(w, 960);
      const std::string pc = Utf8ToPc(text, '?');
      const NoticePlace place = PlaceNotice(pc, PlacePicture(w, h, 320, 200), w, h);
      // As large as the game's own text; only a path too long for three lines goes smaller.
      const int least = text.rfind("Screenshot", 0) == 0 ? 2 : 3;
      EXPECT_GE(place.scale, least) << "smaller than the game's own text";
      EXPECT_FALSE(place.cut);
      // Ink exactly where the glyphs have it.
      const std::vector<bool> inked = GlyphInk(pc, place, w, h);
      int wrong = 0;
      for (std::size_t k = 0; k < shown.size(); ++k) wrong += (shown[k] == kInk) != inked[k] ? 1 : 0;
      EXPECT_EQ(wrong, 0) << "pixels where the ink is not the glyphs'";
    }
  }
}

}  // namespace
}  // namespace poprange::sdl
