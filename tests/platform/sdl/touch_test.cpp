// A finger on the window's glass reaches the machine as fingers, not as the
// mouse SDL makes up from it, so the notices can name the touch screen.
// Runs on SDL's offscreen video driver; skipped where SDL has none.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"

namespace poprange {
namespace {

struct Taken final : EventSink {
  void Take(const PortEvent& event) override { events.push_back(event); }
  std::vector<PortEvent> events;
};

SDL_Event Button(Uint32 type, Uint32 which, int x, int y) {
  SDL_Event e{};
  e.button.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST(SdlTouch, AFingerIsFingersAndTheMouseIsTheMouse) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  WindowSettings options;
  options.scale = 2;
  std::string error;
  const std::unique_ptr<Platform> port = CreateSdlPlatform(options, error);
  if (!port) GTEST_SKIP() << "no window: " << error;
  // The middle of the 640 x 400 window: the driver's (320, 100).
  const struct {
    Uint32 which;
    PortEvent::Kind down, up;
    const char* why;
  } cases[] = {
      {SDL_TOUCH_MOUSEID, PortEvent::Kind::Fingers, PortEvent::Kind::Fingers, "a finger"},
      {0, PortEvent::Kind::Press, PortEvent::Kind::Release, "the mouse"},
  };
  for (const auto& c : cases) {
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, c.which, 320, 200), up = Button(SDL_MOUSEBUTTONUP, c.which, 320, 200);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    Taken taken;
    port->TakeEvents(taken);
    std::vector<PortEvent> buttons;  // not the pointer's place, nor the window's being shown
    for (const PortEvent& e : taken.events)
      if (e.kind == c.down || e.kind == c.up) buttons.push_back(e);
    ASSERT_EQ(buttons.size(), 2u) << c.why;
    EXPECT_EQ(buttons[0].kind, c.down) << c.why;
    EXPECT_EQ(buttons[1].kind, c.up) << c.why;
    if (c.down != PortEvent::Kind::Fingers) continue;
    EXPECT_EQ(buttons[0].value, 1) << "one finger landed";
    EXPECT_EQ(buttons[0].x, 320);
    EXPECT_EQ(buttons[0].y, 100);
    EXPECT_EQ(buttons[1].value, 0) << "and lifted";
  }
}

}  // namespace
}  // namespace poprange
