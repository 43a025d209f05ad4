#include "platform/sdl/window.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/console.hpp"
#include "platform/font.hpp"
#include "platform/icon_art.hpp"
#include "platform/pc_text.hpp"
#include "platform/surface_scale.hpp"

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
  if (window_ == nullptr) {
    error = NoWindow(SDL_GetError());
    return false;
  }
  using Presenter = SdlOptions::Presenter;
  std::string why;
  if (options.presenter != Presenter::Surface) {
    if (!OpenRenderer()) {
      error = NoWindow(SDL_GetError());
      return false;
    }
    std::string name;
    if (options.presenter == Presenter::Auto && SoftwareRasteriser(name)) {
      // A software rasteriser draws the scaled quad with every core and
      // then copies it out again: writing the pixels once is far cheaper.
      DropTextures();
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      why = "the renderer would draw in software (" + name + ")";
    } else {
      why = options.presenter == Presenter::Gpu ? "asked for" : "the renderer is " + name;
    }
  } else {
    why = "asked for";
  }
  if (renderer_ == nullptr && !OpenSurface()) {
    // No window surface of a kind we write: the renderer after all.
    if (!OpenRenderer()) {
      error = NoWindow(SDL_GetError());
      return false;
    }
    why += "; the window's own pixels are of no usable kind";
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

bool Window::SoftwareRasteriser(std::string& name) { return DrawsInSoftware(renderer_, name); }

#ifndef _WIN32
namespace {

// The probe's child: "1" or "0" (whether the renderer draws in software)
// and the renderer's name, or "?" when there is none, written to fd.
[[noreturn]] void AnswerProbe(int fd) {
  std::string answer = "?";
  // The probe's hidden window is not the game's: a desktop, or a tool that
  // looks for the game's window by its class, passes it by.
  setenv("SDL_VIDEO_X11_WMCLASS", "renderer-probe", 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "renderer-probe", 1);
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (renderer == nullptr && window != nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr) {
      std::string probed;
      answer = DrawsInSoftware(renderer, probed) ? "1" : "0";
      answer += probed;
    }
  }
  const ssize_t written = write(fd, answer.data(), answer.size());
  (void)written;
  _exit(0);  // no exit handlers, nothing of the parent's flushed twice
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace
#endif

std::optional<bool> ProbeSoftwareRenderer(std::string& name) {
#ifdef _WIN32
  (void)name;
  return std::nullopt;
#else
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(ends[0]);
    AnswerProbe(ends[1]);
  }
  close(ends[1]);
  const std::string answer = ReadToEnd(ends[0]);
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (answer.empty() || (answer[0] != '0' && answer[0] != '1')) return std::nullopt;
  name = answer.substr(1);
  return answer[0] == '1';
#endif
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
  noticeShownLines_ = -1;
}

void Window::RemakeTextures() {
  if (surface_) return;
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

void Window::OutputSize(int& w, int& h) const {
  if (surface_)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  else
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

PictureRect Window::CurrentRect() const {
  int w = 0, h = 0;
  OutputSize(w, h);
  if (shown_.width == kVgaWidth) return PlacePicture(w, h, kVgaWidth, kVgaHeight);
  return PlacePicture(w, h, kScreenWidth, ShapeHeight(aspect_));
}

int Window::Scale() const {
  if (shown_.width <= 0) return 1;
  return std::max(CurrentRect().w / shown_.width, 1);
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

void Window::Present() {
  if (surface_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_RenderPresent(renderer_);
}

bool Window::ReadShown(std::vector<uint32_t>& pixels, int& w, int& h) {
  OutputSize(w, h);
  pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  if (!surface_) {
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_XRGB8888, pixels.data(), w * 4) != 0) return false;
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    return true;
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || s->w != w || s->h != h) return false;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_XRGB8888, 0);
  if (copy == nullptr) return false;
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                static_cast<const uint8_t*>(copy->pixels) + static_cast<std::ptrdiff_t>(y) * copy->pitch,
                static_cast<std::size_t>(w) * 4);
  SDL_FreeSurface(copy);
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return true;
}

void Window::DrawOnSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (s == nullptr) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const PixelTarget target{static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
  PictureRect r = shown_.width == kVgaWidth ? PlacePicture(s->w, s->h, kVgaWidth, kVgaHeight)
                                            : PlacePicture(s->w, s->h, kScreenWidth, ShapeHeight(aspect_));
  if (shown_.pixels == nullptr) r = {};
  // The borders only when the picture moved, the surface is new, or a notice
  // below the picture changed.
  if (s != cleared_ || noticeMoved_ || r.x != clearedRect_.x || r.y != clearedRect_.y || r.w != clearedRect_.w ||
      r.h != clearedRect_.h) {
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
  DrawNoticeOnSurface(target, r);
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
  // The font is the PC's: each character as its byte, '?' for one it has not.
  const std::string pc = Utf8ToPc(utf8, '?');
  const std::string_view text = pc;
  const std::size_t n = std::min(text.size(), notice_.size());
  if (std::string_view(notice_.data(), static_cast<std::size_t>(noticeLength_)) == text.substr(0, n)) return;
  std::copy_n(text.data(), n, notice_.data());
  noticeLength_ = static_cast<int>(n);
  noticeShownLines_ = -1;
  noticeMoved_ = true;
}

// The notice in the one font, light on a dark band: no palette of a sheet
// can hide it. A line too long for the window keeps its end, where a file's
// name is.
void Window::FillNotice(const NoticePlace& place) {
  if (place.lines == noticeShownLines_ && place.line == noticeShown_ && place.cut == noticeShownCut_) return;
  constexpr uint32_t kInk = 0xFFFFF4C0u, kBand = 0xE8101820u;
  const int w = NoticeWidth(place.chars);
  std::fill_n(noticePixels_.data(), static_cast<std::size_t>(w) * NoticeHeight(place.lines), kBand);
  for (int l = 0; l < place.lines; ++l) {
    const NoticeLine& line = place.line[static_cast<std::size_t>(l)];
    const int left = 4 + (place.chars - line.chars) * 4;  // each line centred
    for (int i = 0; i < line.chars; ++i) {
      const bool cut = place.cut && i < 3;
      const auto c = static_cast<unsigned char>(cut ? '.' : notice_[static_cast<std::size_t>(line.start + i)]);
      const std::array<uint8_t, 8>& glyph = Glyph(c);
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0)
            noticePixels_[static_cast<std::size_t>((gy + 2 + 10 * l) * w + left + i * 8 + gx)] = kInk;
    }
  }
  noticeShown_ = place.line;
  noticeShownLines_ = place.lines;
  noticeShownCut_ = place.cut;
  noticeUploaded_ = false;
}

void Window::DrawNotice(const PictureRect& picture) {
  if (noticeLength_ == 0) return;
  int outW = 0, outH = 0;
  OutputSize(outW, outH);
  const NoticePlace place =
      PlaceNotice(std::string_view(notice_.data(), static_cast<std::size_t>(noticeLength_)), picture, outW, outH);
  FillNotice(place);
  if (noticeTexture_ == nullptr) {
    noticeTexture_ = MakeTexture(NoticeWidth(kNoticeChars), NoticeHeight(kNoticeLines), SDL_TEXTUREACCESS_STREAMING,
                                 SDL_ScaleModeNearest);
    if (noticeTexture_ == nullptr) return;
    SDL_SetTextureBlendMode(noticeTexture_, SDL_BLENDMODE_BLEND);
    noticeUploaded_ = false;
  }
  const SDL_Rect part{0, 0, NoticeWidth(place.chars), NoticeHeight(place.lines)};
  if (!noticeUploaded_) SDL_UpdateTexture(noticeTexture_, &part, noticePixels_.data(), part.w * 4);
  noticeUploaded_ = true;
  const SDL_Rect dst{place.rect.x, place.rect.y, place.rect.w, place.rect.h};
  SDL_RenderCopy(renderer_, noticeTexture_, &part, &dst);
}

void Window::DrawNoticeOnSurface(const PixelTarget& target, const PictureRect& picture) {
  if (noticeLength_ == 0) return;
  const NoticePlace place = PlaceNotice(std::string_view(notice_.data(), static_cast<std::size_t>(noticeLength_)),
                                        picture, target.width, target.height);
  FillNotice(place);
  const int w = NoticeWidth(place.chars);
  for (int y = 0; y < place.rect.h && place.rect.y + y < target.height; ++y) {
    uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(place.rect.y + y) * target.pitch + place.rect.x;
    const uint32_t* src = noticePixels_.data() + static_cast<std::size_t>(y / place.scale) * w;
    for (int x = 0; x < place.rect.w && place.rect.x + x < target.width; ++x) {
      const uint32_t s = src[x / place.scale], d = row[x], a = s >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF;
        out |= ((sc * a + dc * (255 - a)) / 255) << shift;
      }
      row[x] = out;
    }
  }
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
