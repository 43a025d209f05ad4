// The desktop port: the contract of platform.hpp over one SDL window.
// sdl_platform.cpp opens, shows and keeps time; sdl_input.cpp takes the events.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/program.hpp"
#include "platform/local_time.hpp"
#include "platform/platform.hpp"
#include "platform/screen_layout.hpp"
#include "platform/sdl/beep_device.hpp"
#include "platform/sdl/key_map.hpp"
#include "platform/sdl/pads.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/window.hpp"

namespace poprange::sdl {

// SDL itself, shut down after everything else the port holds.
struct SdlSession {
  bool started = false;
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() {
    if (started) SDL_Quit();
  }
};

class SdlPort final : public Platform {
 public:
  explicit SdlPort(const WindowSettings& options) : options_(options) { notice_.reserve(160); }
  SdlPort(const SdlPort&) = delete;
  SdlPort& operator=(const SdlPort&) = delete;

  bool Open(std::string& error);

  uint64_t Ticks() override;
  void Sleep(uint64_t tick) override;
  double LocalSeconds() override { return LocalSecondsNow(); }
  void TakeEvents(EventSink& sink) override;
  void Show(const Screen& screen) override;
  void Play(const Sound& sound) override { speaker_.Play(sound); }
  std::filesystem::path UserFolder() override { return userFolder_; }

 private:
  // The kept picture on screen now.
  void ShowNow();
  void HandleEvent(const SDL_Event& event, EventSink& sink);
  void HandleWindowEvent(const SDL_WindowEvent& event, EventSink& sink);
  bool TouchAsFingers(const SDL_Event& event, EventSink& sink);
  void HandleKey(const SDL_KeyboardEvent& key, EventSink& sink);
  // The pointer read afresh, where the picture lies now.
  void PointAgain(EventSink& sink);
  // The game's notice, or for a moment the port's own (where F12 put the picture).
  void PutNotice();
  // The title and the line.
  void SayNotice();
  // The relative mouse moved by this much of the window: the aim moves.
  void Nudge(int windowDx, int windowDy, EventSink& sink);
  void Flash(const std::string& said);
  // F12: the picture shown, saved; the words that say where.
  std::string Screenshot();

  // The keyboard's codes, as events.
  struct Keys {
    EventSink& sink;
    void Push(int code) { sink.Take(PortEvent{.kind = PortEvent::Kind::Key, .value = code}); }
  };

  SdlSession session_;  // first, so it goes last
  WindowSettings options_;
  Window window_;
  KeyTranslator typing_;
  BeepDevice speaker_;
  uint64_t frequency_ = 1;

  bool redraw_ = false;
  bool quit_ = false;   // a closed window: said once
  std::string notice_;  // the game's, kept: its words may be gone by the next call
  Pads pads_;
  int16_t aimX_ = kMouseMaxX / 2, aimY_ = kMouseMaxY / 2;  // the relative mouse's
  DriverMotion motion_;                                    // and its part of a driver unit
  std::optional<FineTimer> timer_;                         // once the window is open
  std::string flash_;
  uint64_t flashUntil_ = 0;

  std::filesystem::path userFolder_;
};

}  // namespace poprange::sdl
