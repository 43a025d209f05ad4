#include "platform/sdl/window.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "files/program.hpp"
#include "platform/icon_art.hpp"

namespace poprange::sdl {
namespace {

constexpr const char* kWindowTitle = "poprange";
// The 4:3 view's sharp enlargement stays a reasonable texture.
constexpr int kMaxPrescale = 16;

// The display under the pointer, where the player is: a window opened there
// fits that screen, and full screen fills it.
int OpeningDisplay() {
  std::array<PictureRect, 8> screens{};
  const int count = std::clamp(SDL_GetNumVideoDisplays(), 1, static_cast<int>(screens.size()));
  for (int i = 0; i < count; ++i) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(i, &b) == 0) screens[static_cast<std::size_t>(i)] = {b.x, b.y, b.w, b.h};
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return static_cast<int>(ScreenAt(std::span(screens.data(), static_cast<std::size_t>(count)), x, y));
}

// The display's room for a window (its bounds less panels and docks).
PictureRect UsableRoom(int display) {
  SDL_Rect room{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(display, &room) != 0) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) room = {0, 0, desktop.w, desktop.h};
  }
  return {room.x, room.y, room.w, room.h};
}

void SetIcon(SDL_Window* window) {
  std::vector<uint8_t> icon = IconRgb(kIconArtSize);
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconArtSize, kIconArtSize, 24,
                                                                kIconArtSize * 3, SDL_PIXELFORMAT_RGB24)) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
}

SDL_Renderer* NewRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// Whether the renderer's drawing is done on the processor after all: SDL's
// own software renderer, or OpenGL whose driver is Mesa's llvmpipe, softpipe
// or swrast. Says the renderer (and its GL driver) in name.
bool DrawsInSoftware(SDL_Renderer* renderer, std::string& name) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  name = info.name;
  if (name == "software") return true;
  if (name.rfind("opengl", 0) != 0) return false;
  // The renderer's context is current: its driver names itself.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (glGetString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* driver = reinterpret_cast<const char*>(glGetString(kGlRenderer));
  if (driver == nullptr) return false;
  name += std::string(", ") + driver;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
    if (std::strstr(driver, soft) != nullptr) return true;
  return false;
}

// The probe's child: "1" or "0" (whether the renderer draws in software)
// and the renderer's name, or "?" when there is none.
std::string AnswerProbe() {
#ifndef _WIN32
  // The probe's hidden window is not the game's: a desktop, or a tool that
  // looks for the game's window by its class, passes it by.
  setenv("SDL_VIDEO_X11_WMCLASS", "renderer-probe", 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "renderer-probe", 1);
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return "?";
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window != nullptr ? NewRenderer(window) : nullptr;
  if (renderer == nullptr) return "?";
  std::string name;
  return (DrawsInSoftware(renderer, name) ? "1" : "0") + name;
}

}  // namespace

std::string NoWindow(const char* why) { return std::string("poprange: cannot open a window (SDL: ") + why + ")."; }

Window::~Window() {
  DropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Window::Open(const WindowSettings& options, std::string& error) {
  aspect_ = options.aspect;
  fullscreen_ = options.fullscreen;
  std::string why;
  if (!Create(options) || !OpenPresenter(options.presenter, why)) {
    error = NoWindow(SDL_GetError());
    return false;
  }
  if (fullscreen_) {
    // F11 gives the window the size and place it would have had; set once
    // the renderer is made, which may make the window again.
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  if (options.timingLog)
    WriteErrorLine(std::string("poprange: presenting through ") +
                   (surface_ ? "the window surface" : "the GPU renderer") + " (" + why + ")");
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SetIcon(window_);
  if (fullscreen_) SDL_SetWindowGrab(window_, SDL_TRUE);
  SDL_StartTextInput();
  return true;
}

// At the largest whole scale that fits the display it opens on, centred
// there, or filling it in full screen.
bool Window::Create(const WindowSettings& options) {
  const int display = OpeningDisplay();
  const int scale = OpeningScale(options.scale, UsableRoom(display), aspect_);
  if (options.scale > scale)
    WriteErrorLine("poprange: --scale " + std::to_string(options.scale) + " does not fit this screen; using " +
                   std::to_string(scale));
  const int w = kScreenWidth * scale, h = ShownHeight(aspect_) * scale;
  const int at = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  if (!fullscreen_) {
    window_ = SDL_CreateWindow(kWindowTitle, at, at, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    return window_ != nullptr;
  }
  // Full screen is asked of the window manager, and an X server without one
  // leaves the window its size while SDL draws for the screen's: made the
  // screen's size from the start, it is whole either way.
  SDL_Rect screen{0, 0, w, h};
  SDL_GetDisplayBounds(display, &screen);
  window_ = SDL_CreateWindow(kWindowTitle, screen.x, screen.y, screen.w, screen.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window_ == nullptr) return false;
  windowed_ = {at, at, w, h};
  return true;
}

bool Window::OpenPresenter(Presenter presenter, std::string& why) {
  why = "asked for";
  if (presenter != Presenter::Surface) {
    if (!OpenRenderer()) return false;
    std::string name;
    if (presenter == Presenter::Gpu) return true;
    if (!DrawsInSoftware(renderer_, name)) {
      why = "the renderer is " + name;
      return true;
    }
    // A software rasteriser draws the scaled quad with every core and
    // then copies it out again: writing the pixels once is far cheaper.
    DropTextures();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    why = "the renderer would draw in software (" + name + ")";
  }
  if (OpenSurface()) return true;
  // No window surface of a kind we write: the renderer after all.
  why += "; the window's own pixels are of no usable kind";
  return OpenRenderer();
}

bool Window::OpenRenderer() {
  renderer_ = NewRenderer(window_);
  if (renderer_ == nullptr) return false;
  lowTexture_ = MakeTexture(kScreenWidth, kScreenHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  if (lowTexture_ == nullptr) return false;
  SDL_RendererInfo info;
  targetsWork_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  maxPrescale_ = kMaxPrescale;
  if (targetsWork_ && info.max_texture_width > 0 && info.max_texture_height > 0)
    maxPrescale_ =
        std::min({kMaxPrescale, info.max_texture_width / kScreenWidth, info.max_texture_height / kScreenHeight});
  return true;
}

std::optional<bool> ProbeSoftwareRenderer(std::string& name) {
  const std::optional<std::string> answer = AskChildProcess(AnswerProbe);
  if (!answer || (answer->front() != '0' && answer->front() != '1')) return std::nullopt;
  name = answer->substr(1);
  return answer->front() == '1';
}

// The window's own pixels, when they are words the palette table can fill.
bool Window::OpenSurface() {
  // Without this SDL would give the surface a GL texture of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr) return false;
  const Uint32 f = s->format->format;
  if (f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_RGB888) return false;
  surface_ = true;
  return true;
}

SDL_Texture* Window::MakeTexture(int w, int h, int access, SDL_ScaleMode mode) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
  if (t != nullptr) SDL_SetTextureScaleMode(t, mode);
  return t;
}

void Window::DropTextures() {
  for (SDL_Texture** t : {&lowTexture_, &vgaTexture_, &prescaled_, &noticeTexture_}) {
    if (*t != nullptr) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  prescaleFactor_ = 0;
  noticeSent_ = 0;
}

void Window::RemakeTextures() {
  if (!surface_) DropTextures();  // each made again as it is next needed
}

SDL_Texture* Window::Prescaled(int rectWidth) {
  if (!targetsWork_) return nullptr;
  const int factor = PrescaleFactor(rectWidth, kScreenWidth, maxPrescale_);
  if (factor != prescaleFactor_ || prescaled_ == nullptr) {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ =
        MakeTexture(kScreenWidth * factor, kScreenHeight * factor, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    prescaleFactor_ = factor;
    if (prescaled_ == nullptr) targetsWork_ = false;
  }
  return prescaled_;
}

void Window::OutputSize(int& w, int& h) const {
  if (surface_)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  else
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

PictureRect Window::CurrentRect() const {
  int w = 0, h = 0;
  OutputSize(w, h);
  return PlaceScreen(w, h, shown_.width, aspect_);
}

int Window::Scale() const {
  if (shown_.width <= 0) return 1;
  return std::max(CurrentRect().w / shown_.width, 1);
}

// The kept picture into its texture, through the palette's table.
SDL_Texture* Window::Upload() {
  SDL_Texture*& texture = shown_.width == kVgaWidth ? vgaTexture_ : lowTexture_;
  if (texture == nullptr)
    texture = MakeTexture(shown_.width, shown_.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  if (texture == nullptr) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    colours_.Convert(shown_, static_cast<uint32_t*>(pixels), static_cast<std::size_t>(pitch) / 4);
    SDL_UnlockTexture(texture);
  }
  return texture;
}

// What goes onto rect: the picture's texture, or for the 4:3 view its
// sharp enlargement.
SDL_Texture* Window::Scaled(SDL_Texture* texture, const PictureRect& r) {
  // Whole multiples stay sharp. A picture shown smaller than itself (the
  // 640 x 480 text in a window made for 320 x 200, a tiny window) is
  // smoothed instead, so no stroke of a letter drops out.
  const int w = shown_.width, h = shown_.height;
  const bool whole = r.w >= w && r.w % w == 0 && r.h % h == 0;
  SDL_SetTextureScaleMode(texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (w != kScreenWidth || !aspect_) return texture;
  // Nearest first, to a whole multiple, then smooth to 4:3: edges stay
  // sharp and the rows come out even.
  SDL_Texture* big = Prescaled(r.w);
  if (big == nullptr || SDL_SetRenderTarget(renderer_, big) != 0) return texture;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
  return big;
}

void Window::Present() {
  if (surface_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_RenderPresent(renderer_);
}

void Window::DrawOnSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (s == nullptr) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const PixelTarget target{static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
  const PictureRect r = shown_.pixels != nullptr ? PlaceScreen(s->w, s->h, shown_.width, aspect_) : PictureRect{};
  // The borders only when the picture moved, the surface is new, or a notice
  // below the picture changed.
  if (s != cleared_ || noticeMoved_ || r != clearedRect_) {
    ClearAround(target, r);
    cleared_ = s;
    clearedRect_ = r;
    noticeMoved_ = false;
  }
  if (shown_.pixels != nullptr) {
    const bool stretched = shown_.width == kScreenWidth && aspect_;
    DrawScaled(shown_, colours_.For(*shown_.palette), target, r,
               stretched ? PrescaleFactor(r.w, kScreenWidth, kMaxPrescale) : 0);
  }
  if (!notice_.Empty()) {
    notice_.Place(r, s->w, s->h);
    notice_.BlendOnto(target);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void Window::Draw() {
  if (surface_) return DrawOnSurface();
  SDL_Texture* texture = shown_.pixels != nullptr ? Upload() : nullptr;
  const PictureRect r = CurrentRect();
  if (texture != nullptr) texture = Scaled(texture, r);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture != nullptr) {
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
  }
  DrawNotice(r);
}

void Window::SetNotice(std::string_view utf8) {
  if (notice_.Set(utf8)) noticeMoved_ = true;
}

void Window::DrawNotice(const PictureRect& picture) {
  if (notice_.Empty()) return;
  int outW = 0, outH = 0;
  OutputSize(outW, outH);
  const NoticePlace& place = notice_.Place(picture, outW, outH);
  if (noticeTexture_ == nullptr) {
    noticeTexture_ = MakeTexture(NoticeWidth(NoticeBand::kChars), NoticeHeight(kNoticeLines),
                                 SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
    if (noticeTexture_ == nullptr) return;
    SDL_SetTextureBlendMode(noticeTexture_, SDL_BLENDMODE_BLEND);
    noticeSent_ = 0;
  }
  const SDL_Rect part{0, 0, NoticeWidth(place.chars), NoticeHeight(place.lines)};
  if (noticeSent_ != notice_.Version()) SDL_UpdateTexture(noticeTexture_, &part, notice_.Pixels(), part.w * 4);
  noticeSent_ = notice_.Version();
  const SDL_Rect dst{place.rect.x, place.rect.y, place.rect.w, place.rect.h};
  SDL_RenderCopy(renderer_, noticeTexture_, &part, &dst);
}

bool Window::ToggleFullscreen() {
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  fullscreen_ = want;
  // In full screen the pointer stays on the range, even on a second monitor.
  SDL_SetWindowGrab(window_, want ? SDL_TRUE : SDL_FALSE);
  return true;
}

void Window::SetTitle(std::string_view notice) {
  // "poprange — Time's up: ...", composed where it stays, so a wait allocates nothing.
  std::size_t n = 0;
  const auto put = [&](std::string_view part) {
    const std::size_t k = std::min(part.size(), title_.size() - 1 - n);
    std::copy_n(part.data(), k, title_.data() + n);
    n += k;
  };
  put(kWindowTitle);
  if (!notice.empty()) put(" \xE2\x80\x94 ");
  put(notice);
  title_[n] = '\0';
  SDL_SetWindowTitle(window_, title_.data());
}

DriverPoint Window::Pointer(int windowX, int windowY) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  OutputSize(dw, dh);
  const double px = WindowToDrawable(windowX, ww, dw);
  const double py = WindowToDrawable(windowY, wh, dh);
  const PictureRect picture = CurrentRect();
  const int shown = Inside(px, py, picture) ? 0 : 1;
  if (shown != pointerShown_) {
    pointerShown_ = shown;
    SDL_ShowCursor(shown != 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return PointerToDriver(px, py, picture);
}

}  // namespace poprange::sdl
