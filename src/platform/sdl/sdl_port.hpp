// The desktop port: the contract of platform.hpp over one SDL window.
// sdl_platform.cpp opens, shows and keeps time; sdl_input.cpp takes the input.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/kept_notice.hpp"
#include "platform/pad_input.hpp"
#include "platform/platform.hpp"
#include "platform/press_latch.hpp"
#include "platform/sdl/beep_device.hpp"
#include "platform/sdl/frame_clock.hpp"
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
  explicit SdlPort(const SdlOptions& options) : options_(options) {}

  bool Open(std::string& error);

  void PresentFrame(const Picture& frame) override;
  void WaitFrame() override { clock_->PaceFrame(lastPresent_); }
  void ShowText(const Picture& screen) override;
  Flow PollInput(Keyboard& keys) override;
  Flow WaitInput(Keyboard& keys) override;
  MouseReading ReadPointer() override;
  float Clock() override { return clock_->SecondsSinceMidnight(); }
  void Beep() override { speaker_.Beep(); }
  std::filesystem::path UserFolder() override;
  void ShowNotice(const Notice& notice) override;
  void BeginPlay() override { pointer_.Forget(); }

 private:
  // The kept picture on screen now.
  void ShowNow();
  bool TextDue() const;
  Flow Status() const { return quit_ ? Flow::Quit : Flow::Go; }
  void HandleQueued(Keyboard& keys);
  void HandleEvent(const SDL_Event& event, Keyboard& keys);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& key, Keyboard& keys);
  void HandleButton(const SDL_MouseButtonEvent& button);
  // The game's notice, or for a moment the port's own (where F12 put the picture).
  void PutNotice();
  // The title and the line in the words of the device used last.
  void SayNotice();
  void UseDevice(Device device);
  void Flash(const std::string& said);
  // While the window is minimised, the game and its clock stand still.
  void HoldWhileMinimised(Keyboard& keys);
  // The time since the last call passes for the pad: its sticks move the aim.
  void AdvancePad(Keyboard& keys);
  // The relative mouse moved by this much of the window.
  void Nudge(int windowDx, int windowDy);

  SdlSession session_;  // first, so it goes last
  SdlOptions options_;
  Window window_;
  std::optional<FrameClock> clock_;  // started once the window is open
  KeyTranslator typing_;
  BeepDevice speaker_;

  uint64_t lastPresent_ = 0;
  uint64_t lastPump_ = 0;
  bool textPending_ = false;
  bool redraw_ = false;
  bool quit_ = false;     // a closed window: every call from now on says Quit
  bool waiting_ = false;  // in WaitInput, where a left click is a key
  bool minimised_ = false;
  KeptNotice notice_;  // the game's, in each device's words
  Device device_ = Device::MouseAndKeys;
  std::string flash_;
  uint64_t flashUntil_ = 0;
  PressLatch pointer_;
  Pads pads_;
  PadInput pad_;
  int16_t aimX_ = kMouseMaxX / 2, aimY_ = kMouseMaxY / 2;
  bool padAims_ = false;  // the pad moved the aim last, not the mouse
  int mouseX_ = -1, mouseY_ = -1;
  uint64_t lastAdvance_ = 0;
  double restX_ = 0, restY_ = 0;  // the relative mouse's part of a driver unit

  bool userFolderAsked_ = false;
  std::filesystem::path userFolder_;
};

}  // namespace poprange::sdl
