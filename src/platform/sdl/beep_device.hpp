// The speaker: one sound device, opened at the first sound and kept.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace poprange::sdl {

class BeepDevice {
 public:
  BeepDevice() = default;
  ~BeepDevice();
  BeepDevice(const BeepDevice&) = delete;
  BeepDevice& operator=(const BeepDevice&) = delete;

  // Queues one sound; without a sound device, does nothing.
  void Play(const Sound& sound);

 private:
  void Open(int rate);

  bool tried_ = false;
  uint32_t device_ = 0;  // an SDL_AudioDeviceID; 0 when there is none
};

}  // namespace poprange::sdl
