#include "platform/sdl/sdl_platform.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "platform/sdl/quiet_stderr.hpp"
#include "platform/sdl/sdl_port.hpp"

namespace poprange {
namespace sdl {
namespace {

// Text is shown as it is written, but no more often than this: a countdown
// written in a tight loop must not wait for the display at every line.
constexpr uint64_t kTextPresentsPerSecond = 120;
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
    if (options_.presenter == SdlOptions::Presenter::Auto) {
      std::string name;
      if (const std::optional<bool> software = ProbeSoftwareRenderer(name)) {
        options_.presenter = *software ? SdlOptions::Presenter::Surface : SdlOptions::Presenter::Gpu;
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
  clock_.emplace(options_.fps, options_.timingLog);
  pads_.Start(UserFolder());
  pad_.SetSensitivity(options_.sensitivity);
  // Held inside the window, the pointer is read as movement alone.
  if (options_.relativeMouse && SDL_SetRelativeMouseMode(SDL_TRUE) != 0) options_.relativeMouse = false;
  ShowNow();
  return true;
}

void SdlPort::ShowNow() {
  window_.Draw();
  window_.Present();
  lastPresent_ = clock_->Now();
  textPending_ = false;
  redraw_ = false;
}

void SdlPort::ShowNotice(const Notice& notice) {
  notice_.Keep(notice);
  SayNotice();
}

void SdlPort::UseDevice(Device device) {
  if (device == device_) return;
  device_ = device;
  SayNotice();
}

void SdlPort::SayNotice() {
  // "poprange — Time's up: ...", composed where it stays, so a wait allocates nothing.
  std::array<char, 256> title{};
  std::size_t n = 0;
  auto put = [&](std::string_view part) {
    const std::size_t k = std::min(part.size(), title.size() - 1 - n);
    std::copy_n(part.data(), k, title.data() + n);
    n += k;
  };
  put(options_.title);
  if (!notice_.For(device_).empty()) put(" \xE2\x80\x94 ");
  put(notice_.For(device_));
  window_.SetTitle(std::string_view(title.data(), n));
  PutNotice();
}

void SdlPort::PutNotice() {
  if (flashUntil_ != 0 && clock_->Now() >= flashUntil_) flashUntil_ = 0;
  window_.SetNotice(flashUntil_ != 0 ? std::string_view(flash_) : notice_.For(device_));
  redraw_ = true;
}

void SdlPort::Flash(const std::string& said) {
  if (said.empty()) return;
  flash_ = said;
  flashUntil_ = clock_->Now() + kFlashSeconds * clock_->TicksPerSecond();
  PutNotice();
}

bool SdlPort::TextDue() const {
  return clock_->Now() - lastPresent_ >= clock_->TicksPerSecond() / kTextPresentsPerSecond;
}

void SdlPort::PresentFrame(const Picture& frame) {
  if (flashUntil_ != 0 && clock_->Now() >= flashUntil_) PutNotice();
  // The frame goes on screen the moment it is drawn, and the wait for the
  // pace comes after it, between frames: the next frame reads the mouse as
  // its wait ends, so the crosshair shows where the pointer was a moment
  // ago, not a frame ago.
  window_.Keep(frame);
  ShowNow();
}

void SdlPort::ShowText(const Picture& screen) {
  window_.Keep(screen);
  if (TextDue()) {
    ShowNow();
  } else {
    textPending_ = true;
  }
}

namespace {

// Earlier versions asked SDL for the folder under an organisation of the
// same name, which doubled it (~/.local/share/poprange/poprange/). What a
// player kept there moves up, unless something of the same name is already
// in the new place; a rename within one folder loses nothing.
void MoveUpFromTheDoubledFolder(const std::filesystem::path& folder) {
  const std::filesystem::path doubled = folder / "poprange";
  std::error_code ec;
  if (!std::filesystem::is_directory(doubled, ec)) return;
  for (const char* name : {"high", "screenshots"}) {
    if (std::filesystem::exists(doubled / name, ec) && !std::filesystem::exists(folder / name, ec))
      std::filesystem::rename(doubled / name, folder / name, ec);
  }
  std::filesystem::remove(doubled, ec);  // only when nothing is left in it
}

}  // namespace

std::filesystem::path SdlPort::UserFolder() {
  if (!userFolderAsked_) {
    userFolderAsked_ = true;
    // No organisation: the folder is the game's own, ~/.local/share/poprange/.
    if (char* p = SDL_GetPrefPath("", "poprange")) {
      userFolder_ = Utf8Path(p);  // SDL gives UTF-8, on Windows too
      SDL_free(p);
      MoveUpFromTheDoubledFolder(userFolder_);
    }
  }
  return userFolder_;
}

}  // namespace sdl

std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error) {
  auto port = std::make_unique<sdl::SdlPort>(options);
  if (!port->Open(error)) return nullptr;
  return port;
}

}  // namespace poprange
