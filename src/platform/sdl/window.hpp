// The window and how the picture reaches it: a renderer and its textures on
// a graphics card, or the picture scaled straight into the window's own
// pixels where the graphics are drawn in software anyway. Either way it is
// drawn at the largest whole scale that fits, centred, with black borders.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notice_band.hpp"
#include "platform/palette_table.hpp"
#include "platform/picture.hpp"
#include "platform/screen_layout.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/surface_scale.hpp"

namespace poprange::sdl {

// The message for a window that cannot be had, with SDL's reason; what to
// run instead is the program's to say, which knows the kind of run.
std::string NoWindow(const char* why);

// Before SDL starts: whether the renderer --renderer auto would get draws in
// software, asked of a child process that opens a hidden window and its
// renderer and ends, so that this process never loads the GL driver it would
// drop (llvmpipe's libraries and threads). Nothing when it cannot tell (or on
// Windows).
std::optional<bool> ProbeSoftwareRenderer(std::string& name);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Needs SDL's video started; on failure says why in SDL's words.
  bool Open(const WindowSettings& options, std::string& error);

  // The picture to show from now on: kept, not copied, so a redraw or a
  // screenshot shows its memory as it is then.
  void Keep(const Picture& picture) { shown_ = picture; }
  const Picture& Shown() const { return shown_; }
  // The whole number of screen pixels each of the kept picture's pixels
  // takes now, at least 1.
  int Scale() const;
  // The kept picture onto the back buffer (black before there is one), then
  // onto the screen.
  void Draw();
  void Present();
  // SDL's window, for a test to read back what it shows.
  SDL_Window* Handle() const { return window_; }

  // The renderer lost its device, and the textures with it.
  void RemakeTextures();
  // False if the system would not switch.
  bool ToggleFullscreen();
  // The title, with the notice's words after the game's name.
  void SetTitle(std::string_view notice);
  // A line over the foot of the picture, in the port's own colours, drawn
  // with every Draw until another; empty for none.
  void SetNotice(std::string_view text);

  // A window point (SDL's mouse coordinates) in the mouse driver's units.
  // The system pointer hides over the picture, where the crosshair is.
  DriverPoint Pointer(int windowX, int windowY);

 private:
  bool Create(const WindowSettings& options);
  // The GPU's renderer, or the window's own pixels where the renderer would
  // draw in software anyway (or where asked for); why says which and why.
  bool OpenPresenter(Presenter presenter, std::string& why);
  bool OpenRenderer();
  bool OpenSurface();
  void DrawOnSurface();
  void OutputSize(int& w, int& h) const;
  SDL_Texture* MakeTexture(int w, int h, int access, SDL_ScaleMode mode);
  void DropTextures();
  SDL_Texture* Prescaled(int rectWidth);
  SDL_Texture* Upload();
  SDL_Texture* Scaled(SDL_Texture* texture, const PictureRect& r);
  PictureRect CurrentRect() const;
  void DrawNotice(const PictureRect& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* lowTexture_ = nullptr;  // 320 x 200
  SDL_Texture* vgaTexture_ = nullptr;  // 640 x 480, made when the mode is first shown
  SDL_Texture* prescaled_ = nullptr;   // the 4:3 view's sharp enlargement
  int prescaleFactor_ = 0;
  int maxPrescale_ = 0;
  bool targetsWork_ = true;
  bool surface_ = false;
  SDL_Surface* cleared_ = nullptr;  // the surface whose borders are black for clearedRect_
  PictureRect clearedRect_{};
  bool aspect_ = false;
  bool fullscreen_ = false;
  PictureRect windowed_{};  // where the window goes when full screen ends
  int pointerShown_ = -1;   // unknown until first set

  Picture shown_;
  PaletteTable colours_{PixelWords::Argb};
  std::array<char, 256> title_{};  // a title set during play allocates nothing

  NoticeBand notice_;
  SDL_Texture* noticeTexture_ = nullptr;
  uint32_t noticeSent_ = 0;   // the band's version in the texture
  bool noticeMoved_ = false;  // the surface's borders need clearing again
};

}  // namespace poprange::sdl
