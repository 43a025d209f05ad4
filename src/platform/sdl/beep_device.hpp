// The speaker: one sound device, opened at the first beep and kept.
#pragma once

#include <cstdint>
#include <vector>

namespace poprange::sdl {

class BeepDevice {
 public:
  BeepDevice() = default;
  ~BeepDevice();
  BeepDevice(const BeepDevice&) = delete;
  BeepDevice& operator=(const BeepDevice&) = delete;

  // Queues one beep; without a sound device, does nothing.
  void Beep();

 private:
  void Open();

  bool tried_ = false;
  uint32_t device_ = 0;  // an SDL_AudioDeviceID; 0 when there is none
  std::vector<float> samples_;
};

}  // namespace poprange::sdl
