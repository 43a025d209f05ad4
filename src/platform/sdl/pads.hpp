// SDL's game controllers as the contract's pad events, the machine making
// the mouse and keys of them (platform/pad_input.hpp): any controller SDL knows, and those a
// gamecontrollerdb.txt beside the program or in the user's folder names,
// opened as they are plugged in and forgotten as they are pulled out.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>

#include "platform/pad_input.hpp"
#include "platform/platform.hpp"

namespace poprange::sdl {

class Pads {
 public:
  Pads() = default;
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;
  ~Pads();

  // After the video; a machine without controllers plays on without them.
  void Start(const std::filesystem::path& userFolder);
  // True if the event was a controller's: it has gone to the sink.
  bool Handle(const SDL_Event& event, EventSink& sink);

 private:
  static constexpr std::size_t kMost = 8;
  std::array<SDL_GameController*, kMost> pads_{};
  bool started_ = false;
};

}  // namespace poprange::sdl
