#include "platform/sdl/sdl_platform.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "files/console.hpp"
#include "files/program.hpp"
#include "files/quiet_stderr.hpp"
#include "files/user_folder.hpp"
#include "platform/local_time.hpp"
#include "platform/sdl/sdl_port.hpp"

namespace poprange {
namespace sdl {
namespace {

// How long the window says where F12 put its picture.
constexpr uint64_t kFlashSeconds = 4;

// With no display at all SDL falls back to drivers that draw nowhere; a game
// nobody can see is worse than the message, unless someone asked for one.
bool DrawsNowhere() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  const bool blind = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return blind && (asked == nullptr || std::strstr(asked, driver) == nullptr);
}

}  // namespace

bool SdlPort::Open(std::string& error) {
  // The frame rate is held by sleeping to each deadline, not by the display:
  // the game counts every speed in frames, so it must see exactly fps frames
  // a second, and a present that also waits for the next refresh would add up
  // to a refresh interval to each deadline and beat against any rate that
  // does not divide the refresh. Unpaced (fps 0) runs free, as on the PC.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // X11 hands the window's title over as UTF-8 only in a UTF-8 locale; in the
  // bare C locale a title with a dash beyond ASCII would never show. Only the
  // character type changes: numbers are still written the C way.
  if (const char* ctype = std::setlocale(LC_CTYPE, ""); ctype == nullptr || std::strstr(ctype, "UTF-8") == nullptr)
    std::setlocale(LC_CTYPE, "C.UTF-8");
#ifdef SDL_HINT_APP_NAME
  SDL_SetHint(SDL_HINT_APP_NAME, "poprange");
#endif
  // The window's class is the program's file name unless told: it runs as
  // poprange-window, and desktops match it to poprange's launcher.
#ifndef _WIN32
  setenv("SDL_VIDEO_X11_WMCLASS", "poprange", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "poprange", 0);
#endif
  std::string probed;
  {
    // Probing for a display that is not there makes some libraries talk.
    const QuietStderr quiet;
    if (options_.presenter == Presenter::Auto) {
      std::string name;
      if (const std::optional<bool> software = ProbeSoftwareRenderer(name)) {
        options_.presenter = *software ? Presenter::Surface : Presenter::Gpu;
        probed = *software ? "the renderer would draw in software (" + name + ")" : "the renderer is " + name;
      }
    }
    session_.started = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!session_.started) {
    error = NoWindow(SDL_GetError());
    return false;
  }
  if (DrawsNowhere()) {
    error = NoWindow("no display found");
    return false;
  }
  if (!window_.Open(options_, error)) return false;
  if (options_.timingLog && !probed.empty())
    WriteErrorLine("poprange: --renderer auto chose by a renderer opened in a process of its own: " + probed);
  frequency_ = SDL_GetPerformanceFrequency();
  timer_.emplace();
  // The game's own folder, as the headless port finds it.
  userFolder_ = PerUserFolder();
  if (!userFolder_.empty()) MoveUpFromDoubledFolder(userFolder_);
  pads_.Start(userFolder_);
  // Held inside the window, the pointer is read as movement alone.
  if (options_.relativeMouse && SDL_SetRelativeMouseMode(SDL_TRUE) != 0) options_.relativeMouse = false;
  ShowNow();
  return true;
}

uint64_t SdlPort::Ticks() {
  const uint64_t counter = SDL_GetPerformanceCounter();
  return counter / frequency_ * 1000000 + counter % frequency_ * 1000000 / frequency_;
}

void SdlPort::Sleep(uint64_t tick) {
  // Asleep in SDL's wait, so an event wakes it; the last moment spun, to the tick.
  for (uint64_t now = Ticks(); now < tick; now = Ticks()) {
    const uint64_t left = tick - now;
    const uint64_t spin = timer_->SpinMicroseconds();
    if (left < spin + 1000) continue;
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left - spin) / 1000)) != 0) return;
  }
}

void SdlPort::ShowNow() {
  window_.Draw();
  window_.Present();
  redraw_ = false;
}

void SdlPort::Show(const Screen& screen) {
  if (screen.notice.text != notice_) {
    notice_.assign(screen.notice.text);
    SayNotice();
  }
  if (flashUntil_ != 0 && Ticks() >= flashUntil_) PutNotice();
  // The picture goes on screen the moment it is given.
  window_.Keep(screen.picture);
  ShowNow();
}

void SdlPort::SayNotice() {
  window_.SetTitle(notice_);
  PutNotice();
}

void SdlPort::PutNotice() {
  if (flashUntil_ != 0 && Ticks() >= flashUntil_) flashUntil_ = 0;
  window_.SetNotice(flashUntil_ != 0 ? std::string_view(flash_) : std::string_view(notice_));
  redraw_ = true;
}

void SdlPort::Flash(const std::string& said) {
  if (said.empty()) return;
  flash_ = said;
  flashUntil_ = Ticks() + kFlashSeconds * 1000000;
  PutNotice();
}

}  // namespace sdl

std::unique_ptr<Platform> CreateSdlPlatform(const WindowSettings& options, std::string& error) {
  auto port = std::make_unique<sdl::SdlPort>(options);
  if (!port->Open(error)) return nullptr;
  return port;
}

}  // namespace poprange
