// The port's events: SDL's, as the contract's, and the window's own keys.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "files/screenshot.hpp"
#include "platform/local_time.hpp"
#include "platform/sdl/sdl_port.hpp"

namespace poprange::sdl {
namespace {

PortEvent Event(PortEvent::Kind kind) { return PortEvent{.kind = kind}; }

}  // namespace

// Events set redraw_ rather than draw, so a burst of them costs one ShowNow at the end. The flash
// is checked first because PutNotice also asks for a redraw, which takes an expired message off
// the screen even if the game shows nothing new.
void SdlPort::TakeEvents(EventSink& sink) {
  if (flashUntil_ != 0 && Ticks() >= flashUntil_) PutNotice();
  SDL_Event event;
  while (!quit_ && SDL_PollEvent(&event) != 0) HandleEvent(event, sink);
  Keys keys{sink};
  typing_.Settle(keys);
  if (redraw_ && !quit_) ShowNow();
}

void SdlPort::Nudge(int windowDx, int windowDy, EventSink& sink) {
  // As far as the pointer would go over the picture, times the sensitivity.
  const double perPixel = options_.sensitivity / window_.Scale();
  // The driver's units are twice as fine across as down. At sensitivity 1 and scale 2, 10 window
  // pixels give 10 units across but 5 down. Scale is at least 1, so the division holds, and
  // motion_ carries the part of a unit left over.
  const DriverPoint by = motion_.Add(windowDx * perPixel * 2, windowDy * perPixel);
  // The sum is an int, clamped before it is narrowed. Movement past an edge is dropped, so the aim
  // leaves the edge as soon as the mouse turns back.
  aimX_ = static_cast<int16_t>(std::clamp(aimX_ + by.x, 0, int{kMouseMaxX}));
  aimY_ = static_cast<int16_t>(std::clamp(aimY_ + by.y, 0, int{kMouseMaxY}));
  sink.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = aimX_, .y = aimY_});
}

void SdlPort::PointAgain(EventSink& sink) {
  // The picture moved under a pointer that did not: SDL says nothing until
  // the mouse moves, and the crosshair would stay where the old place of the
  // picture put it.
  if (options_.relativeMouse || SDL_GetMouseFocus() != window_.Handle()) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // Pointer also shows or hides the system cursor, depending on whether it now lies over the
  // picture.
  const DriverPoint p = window_.Pointer(x, y);
  sink.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = p.x, .y = p.y});
}

// The order matters: SDL's mouse events made from touch have the same types as real ones, so
// TouchAsFingers must see them before the switch would turn them into Point and Press.
void SdlPort::HandleEvent(const SDL_Event& event, EventSink& sink) {
  if (pads_.Handle(event, sink)) return;
  if (TouchAsFingers(event, sink)) return;
  Keys keys{sink};
  switch (event.type) {
    case SDL_QUIT:
      // This also ends the loop in TakeEvents. After the last window's close SDL queues an
      // SDL_QUIT too, which is then left unread, so the game hears Quit once.
      quit_ = true;
      sink.Take(Event(PortEvent::Kind::Quit));
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window, sink);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device.
      window_.RemakeTextures();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      // The textures survive but a render target's contents do not. Draw fills them afresh each
      // time, so a redraw is enough.
      redraw_ = true;
      break;
    case SDL_TEXTINPUT:
      typing_.Text(event.text.text, keys);
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key, sink);
      break;
    case SDL_MOUSEMOTION: {
      if (options_.relativeMouse) {
        Nudge(event.motion.xrel, event.motion.yrel, sink);
        break;
      }
      const DriverPoint p = window_.Pointer(event.motion.x, event.motion.y);
      sink.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = p.x, .y = p.y});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
      // The position goes ahead of the button, so a press lands where it was made even without a
      // motion event before it. A relative mouse has no such position: its aim stays where Nudge
      // left it.
      if (!options_.relativeMouse) {
        const DriverPoint p = window_.Pointer(event.button.x, event.button.y);
        sink.Take(PortEvent{.kind = PortEvent::Kind::Point, .x = p.x, .y = p.y});
      }
      sink.Take(PortEvent{.kind = event.type == SDL_MOUSEBUTTONDOWN ? PortEvent::Kind::Press : PortEvent::Kind::Release,
                          .button = static_cast<uint8_t>(event.button.button == SDL_BUTTON_LEFT ? 0 : 1)});
      break;
    }
    default:
      break;
  }
}

bool SdlPort::TouchAsFingers(const SDL_Event& event, EventSink& sink) {
  // SDL's mouse made up from a finger: one finger on the glass, so that
  // the notices name the touch screen.
  const bool motion = event.type == SDL_MOUSEMOTION && event.motion.which == SDL_TOUCH_MOUSEID;
  const bool button = (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                      event.button.which == SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT;
  if (!motion && !button) return false;
  const DriverPoint p =
      motion ? window_.Pointer(event.motion.x, event.motion.y) : window_.Pointer(event.button.x, event.button.y);
  const bool down = motion ? (event.motion.state & SDL_BUTTON_LMASK) != 0 : event.type == SDL_MOUSEBUTTONDOWN;
  // A pointer moving with no finger down is swallowed: it sends nothing, and does not reach the
  // mouse code either.
  if (motion && !down) return true;
  sink.Take(PortEvent{.kind = PortEvent::Kind::Fingers, .x = p.x, .y = p.y, .value = down ? 1 : 0});
  return true;
}

void SdlPort::HandleWindowEvent(const SDL_WindowEvent& event, EventSink& sink) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (!quit_) sink.Take(Event(PortEvent::Kind::Quit));
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      sink.Take(Event(PortEvent::Kind::Hidden));
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      sink.Take(Event(PortEvent::Kind::Shown));
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The place of the picture is worked out from the window's present size, so this need not
      // wait for the redraw.
      PointAgain(sink);
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void SdlPort::HandleKey(const SDL_KeyboardEvent& key, EventSink& sink) {
  Keys keys{sink};
  // Repeats go through the translator too, before the check below: a held key can go on typing,
  // but a held F11 or F12 acts once.
  const KeyMeaning meaning = typing_.KeyDown(key.keysym.sym, key.keysym.mod, keys);
  if (key.repeat != 0) return;
  // If SDL refuses the switch, the picture has not moved and nothing needs redoing.
  if (meaning == KeyMeaning::ToggleFullscreen && window_.ToggleFullscreen()) {
    PointAgain(sink);
    redraw_ = true;
  }
  // Before the first picture Screenshot returns no words, and Flash ignores an empty message.
  if (meaning == KeyMeaning::Screenshot) Flash(Screenshot());
}

std::string SdlPort::Screenshot() {
  const Picture& shown = window_.Shown();
  if (shown.pixels == nullptr) return {};  // nothing shown yet
  const auto w = static_cast<std::size_t>(shown.width), h = static_cast<std::size_t>(shown.height);
  // Three bytes a pixel at the picture's own size: 320 x 200 takes 192000. The window's scale is
  // passed on separately, and the notice drawn over the picture is not part of it.
  std::vector<uint8_t> rgb(w * h * 3);
  PictureRgb(shown, rgb.data());
  return SaveScreenshot(userFolder_, LocalTime(std::time(nullptr)), w, h, rgb.data(), window_.Scale());
}

}  // namespace poprange::sdl
