// The port's input: SDL's events into the keyboard buffer, the window's own
// keys, and the pointer.
#include <algorithm>
#include <cmath>

#include "platform/sdl/screenshot.hpp"
#include "platform/sdl/sdl_port.hpp"

namespace poprange::sdl {
namespace {

// A wait for input sleeps in slices this long.
constexpr int kWaitSliceMs = 50;
// The game's busy waits poll in a tight loop; the queue needs no more than this.
constexpr uint64_t kPumpsPerSecond = 1000;

static_assert(kSdlkBackspace == SDLK_BACKSPACE && kSdlkReturn == SDLK_RETURN && kSdlkEscape == SDLK_ESCAPE);
static_assert(kSdlkCapsLock == SDLK_CAPSLOCK && kSdlkScrollLock == SDLK_SCROLLLOCK &&
              kSdlkNumLock == SDLK_NUMLOCKCLEAR);
static_assert(kSdlkF11 == SDLK_F11 && kSdlkF12 == SDLK_F12 && kSdlkKeypadEnter == SDLK_KP_ENTER);
static_assert(kSdlkLeft == SDLK_LEFT && kSdlkRight == SDLK_RIGHT);
static_assert(kSdlkLeftCtrl == SDLK_LCTRL && kSdlkRightGui == SDLK_RGUI && kSdlkAltGr == SDLK_MODE);
static_assert(kSdlModAlt == KMOD_ALT && KeyFromScancode(SDL_SCANCODE_UP) == SDLK_UP);

}  // namespace

Flow SdlPort::PollInput(Keyboard& keys) {
  if (quit_) return Flow::Quit;
  const uint64_t now = clock_->Now();
  if (flashUntil_ != 0 && now >= flashUntil_) PutNotice();
  if (textPending_ && TextDue()) ShowNow();
  if (now - lastPump_ >= clock_->TicksPerSecond() / kPumpsPerSecond) {
    lastPump_ = now;
    HandleQueued(keys);
    HoldWhileMinimised(keys);
    if (redraw_ || (textPending_ && TextDue())) ShowNow();
  }
  return Status();
}

void SdlPort::HoldWhileMinimised(Keyboard& keys) {
  if (!minimised_ || quit_) return;
  clock_->Hold();
  SDL_Event event;
  while (minimised_ && !quit_)
    if (SDL_WaitEventTimeout(&event, kWaitSliceMs * 4) != 0) HandleEvent(event, keys);
  typing_.Settle(keys);
  clock_->Resume();
  redraw_ = true;
}

Flow SdlPort::WaitInput(Keyboard& keys) {
  if (quit_) return Flow::Quit;
  if (flashUntil_ != 0 && clock_->Now() >= flashUntil_) PutNotice();
  // Whatever was written last is on screen before the wait begins.
  if (textPending_ || redraw_) ShowNow();
  waiting_ = true;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, kWaitSliceMs) != 0) HandleEvent(event, keys);
  HandleQueued(keys);
  waiting_ = false;
  lastPump_ = clock_->Now();
  if (redraw_ && !quit_) ShowNow();
  return Status();
}

void SdlPort::HandleQueued(Keyboard& keys) {
  SDL_Event event;
  while (!quit_ && SDL_PollEvent(&event) != 0) HandleEvent(event, keys);
  typing_.Settle(keys);
  AdvancePad(keys);
}

void SdlPort::Nudge(int windowDx, int windowDy) {
  // As far as the pointer would go over the picture, times the sensitivity.
  const double perPixel = options_.sensitivity / window_.Scale();
  restX_ += windowDx * perPixel * 2;
  restY_ += windowDy * perPixel;
  const double wholeX = std::trunc(restX_), wholeY = std::trunc(restY_);
  restX_ -= wholeX;
  restY_ -= wholeY;
  aimX_ = static_cast<int16_t>(std::clamp(aimX_ + wholeX, 0.0, double{kMouseMaxX}));
  aimY_ = static_cast<int16_t>(std::clamp(aimY_ + wholeY, 0.0, double{kMouseMaxY}));
}

void SdlPort::AdvancePad(Keyboard& keys) {
  const uint64_t now = clock_->Now();
  const double seconds =
      lastAdvance_ == 0 ? 0 : static_cast<double>(now - lastAdvance_) / static_cast<double>(clock_->TicksPerSecond());
  lastAdvance_ = now;
  const int16_t x = aimX_, y = aimY_;
  pad_.Advance(seconds, aimX_, aimY_, keys);
  if (x != aimX_ || y != aimY_) padAims_ = true;
}

void SdlPort::HandleEvent(const SDL_Event& event, Keyboard& keys) {
  pad_.SetWait(waiting_, notice_.Typing());
  if (pads_.Handle(event, pad_, keys, pointer_)) {
    if (event.type == SDL_CONTROLLERBUTTONDOWN || pad_.Aiming()) UseDevice(Device::Pad);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
      UseDevice(event.type == SDL_MOUSEBUTTONDOWN && event.button.which == SDL_TOUCH_MOUSEID ? Device::Touch
                                                                                             : Device::MouseAndKeys);
      break;
    case SDL_FINGERDOWN:
      UseDevice(Device::Touch);
      break;
    default:
      break;
  }
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device.
      window_.RemakeTextures();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    case SDL_TEXTINPUT:
      pad_.KeyTyped();
      typing_.Text(event.text.text, keys);
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key, keys);
      break;
    case SDL_MOUSEMOTION:
      if (options_.relativeMouse) {
        Nudge(event.motion.xrel, event.motion.yrel);
      } else {
        window_.Pointer(event.motion.x, event.motion.y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // At a wait a left click is a key without a character.
      if (waiting_ && event.button.button == SDL_BUTTON_LEFT) keys.Push(kKeyOther);
      HandleButton(event.button);
      break;
    case SDL_MOUSEBUTTONUP:
      HandleButton(event.button);
      break;
    default:
      break;
  }
}

void SdlPort::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void SdlPort::HandleKey(const SDL_KeyboardEvent& key, Keyboard& keys) {
  const KeyMeaning meaning = typing_.KeyDown(key.keysym.sym, key.keysym.mod, keys);
  if (key.repeat != 0) return;
  if (meaning == KeyMeaning::ToggleFullscreen && window_.ToggleFullscreen()) redraw_ = true;
  if (meaning == KeyMeaning::Screenshot) Flash(SaveScreenshot(UserFolder(), window_.Shown(), window_.Scale()));
}

void SdlPort::HandleButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
  const Button b = button.button == SDL_BUTTON_LEFT ? Button::Left : Button::Right;
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    pointer_.Press(b);
  } else {
    pointer_.Release(b);
  }
}

MouseReading SdlPort::ReadPointer() {
  SDL_PumpEvents();
  // Clicks still in the queue count now, in their order; nothing else wants them.
  SDL_Event clicks[16];
  for (int n; (n = SDL_PeepEvents(clicks, 16, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP)) > 0;)
    for (int i = 0; i < n; ++i) HandleButton(clicks[i].button);
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  // The mouse takes the aim back as soon as it moves.
  if (wx != mouseX_ || wy != mouseY_) padAims_ = false;
  mouseX_ = wx;
  mouseY_ = wy;
  if (!padAims_ && !options_.relativeMouse) {
    const DriverPoint p = window_.Pointer(wx, wy);
    aimX_ = p.x;
    aimY_ = p.y;
  }
  pointer_.Move(aimX_, aimY_);
  return pointer_.Read();
}

}  // namespace poprange::sdl
