#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/png.hpp"
#include "platform/sdl/beep_device.hpp"
#include "platform/sdl/convert.hpp"
#include "platform/sdl/frame_log.hpp"
#include "platform/sdl/icon_art.hpp"
#include "platform/sdl/layout.hpp"
#include "platform/sdl/pacing.hpp"
#include "platform/sdl/quiet_stderr.hpp"

namespace poprange {
namespace {

using sdl::PictureRect;

// Text is shown as it is written, but no more often than this: a countdown
// written in a tight loop must not wait for the display at every line.
constexpr uint64_t kTextPresentsPerSecond = 120;
// A wait for input sleeps in slices this long.
constexpr int kWaitSliceMs = 50;
// While the game busy-waits on the clock, the window is still served this often.
constexpr uint64_t kServesPerSecond = 20;
// Room left on the desktop for the window's frame and title bar.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 40;
// The 4:3 view's sharp enlargement stays a reasonable texture.
constexpr int kMaxPrescale = 16;
// A frame's wait sleeps to this many microseconds before its end and spins
// the rest: enough for a sleep's usual overshoot, little for the processor.
#ifdef _WIN32
constexpr uint64_t kSpinMicroseconds = 2000;
#else
constexpr uint64_t kSpinMicroseconds = 300;
#endif

std::string WindowError(const char* why) {
  return std::string("poprange: cannot open a window (SDL: ") + why +
         "). Run with --headless to play without a display.";
}

std::string WindowError() { return WindowError(SDL_GetError()); }

// With no display at all SDL falls back to drivers that draw nowhere; a game
// nobody can see is worse than the message, unless someone asked for one.
bool DrawsNowhere() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  const bool blind = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return blind && (asked == nullptr || std::strstr(asked, driver) == nullptr);
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

double LocalSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(t);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// SDL itself, shut down after everything else the platform holds.
struct SdlSession {
  bool started = false;
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() {
    if (started) SDL_Quit();
  }
};

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(const SdlOptions& options) : options_(options), pacer_(1) {}
  ~SdlPlatform() override;

  bool Open(std::string& error);

  float Clock() override;
  void BeginPlay() override { pressedSinceRead_ = 0; }
  void Beep() override { speaker_.Beep(); }
  std::string UserDataFolder() override;

 protected:
  void ShowFrame() override;
  void ShowText() override;
  void PumpEvents() override;
  void WaitEvent() override;
  MouseState ReadMouseState() override;

 private:
  uint64_t Now() const { return SDL_GetPerformanceCounter(); }
  SDL_Texture* MakeTexture(int w, int h, int access, SDL_ScaleMode mode);
  bool MakeTextures();
  void DropTextures();
  SDL_Texture* Prescaled(int rectWidth);
  PictureRect CurrentRect() const;
  void Draw();
  void Present();
  void WaitUntil(uint64_t tick);
  void Serve();
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ShowPointer(bool overPicture);
  void PointerMoved(int windowX, int windowY);
  void ToggleFullscreen();
  void SaveScreenshot();

  SdlSession session_;  // first, so it goes last
  SdlOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* lowTexture_ = nullptr;  // 320 x 200
  SDL_Texture* vgaTexture_ = nullptr;  // 640 x 480, made when the mode is first shown
  SDL_Texture* prescaled_ = nullptr;   // the 4:3 view's sharp enlargement
  int prescaleFactor_ = 0;
  int maxPrescale_ = kMaxPrescale;
  bool targetsWork_ = true;

  std::array<uint32_t, 256> lut_{};
  Palette lutPalette_{};
  bool lutValid_ = false;

  uint64_t frequency_ = 1;
  sdl::FramePacer pacer_;
  uint64_t textInterval_ = 0;
  uint64_t lastPresent_ = 0;
  uint64_t lastServe_ = 0;
  bool textPending_ = false;
  bool redraw_ = false;

  double clockAtStart_ = 0;
  uint64_t counterAtStart_ = 0;

  // The frame now being made: when its wait ended, when it was due.
  bool framePaced_ = false;
  uint64_t frameDue_ = 0, frameWoke_ = 0;
  bool frameRestarted_ = false;

  bool fullscreen_ = false;
  int pointerShown_ = -1;  // unknown until first set
  // Buttons pressed since the last reading (SDL_BUTTON masks): a click
  // shorter than a frame still counts, as it did on a PC running flat out.
  uint32_t pressedSinceRead_ = 0;

  sdl::BeepDevice speaker_;

  bool userDataAsked_ = false;
  std::string userData_;

  std::optional<sdl::FrameLog> frameLog_;  // POPRANGE_SDL_TIMING
};

SdlPlatform::~SdlPlatform() {
  DropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlPlatform::Open(std::string& error) {
  // The frame rate is held by sleeping to each deadline, not by the display:
  // the game counts every speed in frames, so it must see exactly fps frames
  // a second, and a present that also waits for the next refresh would add up
  // to a refresh interval to each deadline and beat against any rate that
  // does not divide the refresh. Unpaced (fps 0) runs free, as on the PC.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
#ifdef SDL_HINT_APP_NAME
  SDL_SetHint(SDL_HINT_APP_NAME, "poprange");
#endif
  bool started = false;
  {
    // Probing for a display that is not there makes some libraries talk.
    const sdl::QuietStderr quiet;
    started = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!started) {
    error = WindowError();
    return false;
  }
  session_.started = true;
  if (DrawsNowhere()) {
    error = WindowError("no display found");
    return false;
  }

  frequency_ = SDL_GetPerformanceFrequency();
  pacer_ = sdl::FramePacer(options_.fps > 0 ? frequency_ / static_cast<uint64_t>(options_.fps) : 1);
  textInterval_ = frequency_ / kTextPresentsPerSecond;
  if (std::getenv("POPRANGE_SDL_TIMING") != nullptr) frameLog_.emplace(frequency_);

  const int shapeHeight = options_.aspect ? 240 : kScreenHeight;
  SDL_Rect room{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &room) != 0) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) room = {0, 0, desktop.w, desktop.h};
  }
  const int scale = sdl::WindowScale(options_.scale, room.w - kFrameAllowanceWidth, room.h - kFrameAllowanceHeight,
                                     kScreenWidth, shapeHeight);
  fullscreen_ = options_.fullscreen;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, shapeHeight * scale, flags);
  if (window_ == nullptr) {
    error = WindowError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);

  std::vector<uint8_t> icon = sdl::IconRgb(sdl::kIconArtSize);
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), sdl::kIconArtSize, sdl::kIconArtSize, 24,
                                                                sdl::kIconArtSize * 3, SDL_PIXELFORMAT_RGB24)) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr || !MakeTextures()) {
    error = WindowError();
    return false;
  }
  SDL_RendererInfo info;
  targetsWork_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  if (targetsWork_ && info.max_texture_width > 0 && info.max_texture_height > 0)
    maxPrescale_ =
        std::min({kMaxPrescale, info.max_texture_width / kScreenWidth, info.max_texture_height / kScreenHeight});

  if (fullscreen_) SDL_SetWindowGrab(window_, SDL_TRUE);
  SDL_StartTextInput();

  clockAtStart_ = LocalSecondsSinceMidnight();
  counterAtStart_ = Now();

  Draw();
  Present();
  return true;
}

SDL_Texture* SdlPlatform::MakeTexture(int w, int h, int access, SDL_ScaleMode mode) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
  if (t != nullptr) SDL_SetTextureScaleMode(t, mode);
  return t;
}

bool SdlPlatform::MakeTextures() {
  lowTexture_ = MakeTexture(kScreenWidth, kScreenHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  return lowTexture_ != nullptr;
}

void SdlPlatform::DropTextures() {
  for (SDL_Texture** t : {&lowTexture_, &vgaTexture_, &prescaled_}) {
    if (*t != nullptr) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  prescaleFactor_ = 0;
}

SDL_Texture* SdlPlatform::Prescaled(int rectWidth) {
  if (!targetsWork_) return nullptr;
  const int factor = sdl::PrescaleFactor(rectWidth, kScreenWidth, maxPrescale_);
  if (factor != prescaleFactor_ || prescaled_ == nullptr) {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ =
        MakeTexture(kScreenWidth * factor, kScreenHeight * factor, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    prescaleFactor_ = factor;
    if (prescaled_ == nullptr) targetsWork_ = false;
  }
  return prescaled_;
}

PictureRect SdlPlatform::CurrentRect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (Mode() == VideoMode::Vga640x480) return sdl::PlacePicture(w, h, kVgaWidth, kVgaHeight);
  return sdl::PlacePicture(w, h, kScreenWidth, options_.aspect ? 240 : kScreenHeight);
}

void SdlPlatform::Draw() {
  const bool vga = Mode() == VideoMode::Vga640x480;
  if (!lutValid_ || std::memcmp(&lutPalette_, &Colours(), sizeof(Palette)) != 0) {
    lutPalette_ = Colours();
    sdl::BuildArgbTable(lutPalette_, lut_.data());
    lutValid_ = true;
  }
  if (vga && vgaTexture_ == nullptr)
    vgaTexture_ = MakeTexture(kVgaWidth, kVgaHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  SDL_Texture* texture = vga ? vgaTexture_ : lowTexture_;
  if (texture == nullptr) return;
  const int w = vga ? kVgaWidth : kScreenWidth;
  const int h = vga ? kVgaHeight : kScreenHeight;
  const uint8_t* src = vga ? Vga().data() : Frame().data();

  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    if (pitch == w * 4) {
      sdl::ConvertIndexed(src, static_cast<std::size_t>(w) * h, lut_.data(), static_cast<uint32_t*>(pixels));
    } else {
      for (int y = 0; y < h; ++y)
        sdl::ConvertIndexed(src + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w), lut_.data(),
                            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch));
    }
    SDL_UnlockTexture(texture);
  }

  const PictureRect r = CurrentRect();
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_Texture* shown = texture;
  // Whole multiples stay sharp. A picture shown smaller than itself (the
  // 640 x 480 text in a window made for 320 x 200, a tiny window) is
  // smoothed instead, so no stroke of a letter drops out.
  const bool whole = r.w >= w && r.w % w == 0 && r.h % h == 0;
  SDL_SetTextureScaleMode(texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (!vga && options_.aspect) {
    // Nearest first, to a whole multiple, then smooth to 4:3: edges stay
    // sharp and the rows come out even.
    if (SDL_Texture* big = Prescaled(r.w); big != nullptr && SDL_SetRenderTarget(renderer_, big) == 0) {
      SDL_SetTextureScaleMode(lowTexture_, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, lowTexture_, nullptr, nullptr);
      shown = big;
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
}

void SdlPlatform::Present() {
  SDL_RenderPresent(renderer_);
  lastPresent_ = Now();
  textPending_ = false;
  redraw_ = false;
}

void SdlPlatform::WaitUntil(uint64_t tick) {
  const uint64_t spin = frequency_ * kSpinMicroseconds / 1000000;
  for (;;) {
    const uint64_t now = Now();
    if (now >= tick) return;
    const uint64_t left = tick - now;
    if (left > spin) std::this_thread::sleep_for(std::chrono::microseconds((left - spin) * 1000000 / frequency_));
  }
}

void SdlPlatform::ShowFrame() {
  if (renderer_ == nullptr) return;
  // The frame goes on screen the moment it is drawn, and the wait for the
  // pace comes after it: the next frame reads the mouse as its wait ends, so
  // the crosshair shows where the pointer was a moment ago, not a frame ago.
  Draw();
  Present();
  if (frameLog_ && framePaced_) frameLog_->Note(frameDue_, frameWoke_, lastPresent_, frameRestarted_);
  uint64_t due = Now();
  if (options_.fps > 0) {
    // The first frame shown opens the grid; the next one is due a period on.
    if (!framePaced_) pacer_.Schedule(lastPresent_);
    due = pacer_.Schedule(due);
    WaitUntil(due);
  }
  framePaced_ = true;
  frameDue_ = due;
  frameWoke_ = Now();
  frameRestarted_ = pacer_.Restarted();
}

void SdlPlatform::ShowText() {
  if (renderer_ == nullptr) return;
  if (Now() - lastPresent_ >= textInterval_) {
    Draw();
    Present();
  } else {
    textPending_ = true;
  }
}

void SdlPlatform::Serve() {
  const uint64_t now = Now();
  if (textPending_ && now - lastPresent_ >= textInterval_) {
    Draw();
    Present();
  }
  if (now - lastServe_ >= frequency_ / kServesPerSecond) PumpEvents();
}

float SdlPlatform::Clock() {
  const double seconds = clockAtStart_ + static_cast<double>(Now() - counterAtStart_) / frequency_;
  // The game's text pauses spin on this clock; keep the window alive meanwhile.
  Serve();
  // The last moments of a day would round up to 86400 as a float.
  return std::min(static_cast<float>(std::fmod(seconds, 86400.0)), std::nextafter(86400.0f, 0.0f));
}

void SdlPlatform::PumpEvents() {
  lastServe_ = Now();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  if (redraw_ || (textPending_ && Now() - lastPresent_ >= textInterval_)) {
    Draw();
    Present();
  }
}

void SdlPlatform::WaitEvent() {
  // Whatever was written last is on screen before the wait begins.
  if (textPending_ || redraw_) {
    Draw();
    Present();
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, kWaitSliceMs) != 0) {
    HandleEvent(event);
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  }
  lastServe_ = Now();
  if (redraw_) {
    Draw();
    Present();
  }
}

void SdlPlatform::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramEnd{0};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device.
      DropTextures();
      MakeTextures();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    case SDL_TEXTINPUT:
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 32 && c < 127) PushKey(c);
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      PointerMoved(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      pressedSinceRead_ |= SDL_BUTTON(event.button.button);
      break;
    default:
      break;
  }
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if ((enter && (key.keysym.mod & KMOD_ALT) != 0) || sym == SDLK_F11) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  if (sym == SDLK_F12) {
    if (key.repeat == 0) SaveScreenshot();
    return;
  }
  if (sym == SDLK_ESCAPE) PushKey(kKeyEscape);
  if (enter) PushKey(kKeyEnter);
  if (sym == SDLK_BACKSPACE) PushKey(kKeyBackspace);
}

void SdlPlatform::ShowPointer(bool overPicture) {
  const int shown = overPicture ? 0 : 1;
  if (shown == pointerShown_) return;
  pointerShown_ = shown;
  SDL_ShowCursor(shown != 0 ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::PointerMoved(int windowX, int windowY) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  ShowPointer(
      sdl::Inside(sdl::WindowToDrawable(windowX, ww, dw), sdl::WindowToDrawable(windowY, wh, dh), CurrentRect()));
}

MouseState SdlPlatform::ReadMouseState() {
  SDL_PumpEvents();
  // Presses still in the queue count now; nothing else wants them.
  SDL_Event presses[16];
  for (int n; (n = SDL_PeepEvents(presses, 16, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN)) > 0;)
    for (int i = 0; i < n; ++i) pressedSinceRead_ |= SDL_BUTTON(presses[i].button.button);
  int wx = 0, wy = 0;
  const Uint32 buttons = SDL_GetMouseState(&wx, &wy) | pressedSinceRead_;
  pressedSinceRead_ = 0;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  const double px = sdl::WindowToDrawable(wx, ww, dw);
  const double py = sdl::WindowToDrawable(wy, wh, dh);
  const PictureRect picture = CurrentRect();
  ShowPointer(sdl::Inside(px, py, picture));
  const sdl::DriverPoint p = sdl::PointerToDriver(px, py, picture);
  MouseState m;
  m.x = p.x;
  m.y = p.y;
  m.left = (buttons & SDL_BUTTON_LMASK) != 0;
  m.right = (buttons & SDL_BUTTON_RMASK) != 0;
  return m;
}

void SdlPlatform::ToggleFullscreen() {
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = want;
  // In full screen the pointer stays on the range, even on a second monitor.
  SDL_SetWindowGrab(window_, want ? SDL_TRUE : SDL_FALSE);
  redraw_ = true;
}

void SdlPlatform::SaveScreenshot() {
  const std::string folder = UserDataFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "poprange: no folder for screenshots (SDL: %s)\n", SDL_GetError());
    return;
  }
  const std::filesystem::path dir = std::filesystem::path(folder) / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const std::tm local = LocalTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path path = dir / (std::string("poprange-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = dir / (std::string("poprange-") + stamp + "-" + std::to_string(n) + ".png");

  std::vector<uint8_t> rgb(ShownWidth() * ShownHeight() * 3);
  ShownRgb(rgb.data());
  if (WritePng(path, ShownWidth(), ShownHeight(), rgb.data())) {
    std::fprintf(stderr, "poprange: screenshot saved to %s\n", path.string().c_str());
  } else {
    std::fprintf(stderr, "poprange: cannot write the screenshot %s\n", path.string().c_str());
  }
}

std::string SdlPlatform::UserDataFolder() {
  if (!userDataAsked_) {
    userDataAsked_ = true;
    if (char* p = SDL_GetPrefPath("poprange", "poprange")) {
      userData_ = p;
      SDL_free(p);
    }
  }
  return userData_;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>(options);
  if (!platform->Open(error)) return nullptr;
  return platform;
}

}  // namespace poprange
