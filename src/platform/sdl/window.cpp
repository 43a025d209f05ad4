#include "platform/sdl/window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "platform/sdl/icon_art.hpp"

namespace poprange::sdl {
namespace {

// Room left on the desktop for the window's frame and title bar.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 40;
// The 4:3 view's sharp enlargement stays a reasonable texture.
constexpr int kMaxPrescale = 16;

int ShapeHeight(bool aspect) { return aspect ? 240 : kScreenHeight; }

// The scale the window opens at, and a word when the one asked for is too big.
int OpeningScale(const SdlOptions& options) {
  SDL_Rect room{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &room) != 0) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) room = {0, 0, desktop.w, desktop.h};
  }
  const int scale = WindowScale(options.scale, room.w - kFrameAllowanceWidth, room.h - kFrameAllowanceHeight,
                                kScreenWidth, ShapeHeight(options.aspect));
  if (options.scale > scale)
    WriteErrorLine("poprange: --scale " + std::to_string(options.scale) + " does not fit this screen; using " +
                   std::to_string(scale));
  return scale;
}

void SetIcon(SDL_Window* window) {
  std::vector<uint8_t> icon = IconRgb(kIconArtSize);
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconArtSize, kIconArtSize, 24,
                                                                kIconArtSize * 3, SDL_PIXELFORMAT_RGB24)) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
}

}  // namespace

std::string NoWindow(const char* why) {
  return std::string("poprange: cannot open a window (SDL: ") + why +
         "). Run with --headless to play without a display.";
}

Window::~Window() {
  DropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Window::Open(const SdlOptions& options, std::string& error) {
  aspect_ = options.aspect;
  fullscreen_ = options.fullscreen;
  const int scale = OpeningScale(options);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, ShapeHeight(aspect_) * scale, flags);
  if (window_ == nullptr || !OpenRenderer()) {
    error = NoWindow(SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SetIcon(window_);
  if (fullscreen_) SDL_SetWindowGrab(window_, SDL_TRUE);
  SDL_StartTextInput();
  return true;
}

bool Window::OpenRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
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

SDL_Texture* Window::MakeTexture(int w, int h, int access, SDL_ScaleMode mode) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
  if (t != nullptr) SDL_SetTextureScaleMode(t, mode);
  return t;
}

void Window::DropTextures() {
  for (SDL_Texture** t : {&lowTexture_, &vgaTexture_, &prescaled_}) {
    if (*t != nullptr) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  prescaleFactor_ = 0;
}

void Window::RemakeTextures() {
  DropTextures();
  lowTexture_ = MakeTexture(kScreenWidth, kScreenHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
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

PictureRect Window::CurrentRect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (shown_.width == kVgaWidth) return PlacePicture(w, h, kVgaWidth, kVgaHeight);
  return PlacePicture(w, h, kScreenWidth, ShapeHeight(aspect_));
}

// The kept picture into its texture, through the palette's table.
SDL_Texture* Window::Upload() {
  const bool vga = shown_.width == kVgaWidth;
  if (vga && vgaTexture_ == nullptr)
    vgaTexture_ = MakeTexture(kVgaWidth, kVgaHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  SDL_Texture* texture = vga ? vgaTexture_ : lowTexture_;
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

void Window::Draw() {
  SDL_Texture* texture = shown_.pixels != nullptr ? Upload() : nullptr;
  const PictureRect r = CurrentRect();
  if (texture != nullptr) texture = Scaled(texture, r);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture == nullptr) return;
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(renderer_, texture, nullptr, &dst);
}

bool Window::ToggleFullscreen() {
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  fullscreen_ = want;
  // In full screen the pointer stays on the range, even on a second monitor.
  SDL_SetWindowGrab(window_, want ? SDL_TRUE : SDL_FALSE);
  return true;
}

void Window::SetTitle(std::string_view title) {
  const std::size_t n = std::min(title.size(), title_.size() - 1);
  std::copy_n(title.data(), n, title_.data());
  title_[n] = '\0';
  SDL_SetWindowTitle(window_, title_.data());
}

DriverPoint Window::Pointer(int windowX, int windowY) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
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
