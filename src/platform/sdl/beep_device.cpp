#include "platform/sdl/beep_device.hpp"

#include <SDL.h>

#include "platform/beep_tone.hpp"
#include "platform/sdl/quiet_stderr.hpp"

namespace poprange::sdl {

BeepDevice::~BeepDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BeepDevice::Open() {
  // Opened at the first beep: a game that never beeps never holds a device.
  // A machine without a sound card simply plays no beep.
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return;
  samples_.resize(BeepSamples(have.freq));
  MakeBeep(have.freq, samples_.data(), samples_.size());
  SDL_PauseAudioDevice(device_, 0);
}

void BeepDevice::Beep() {
  if (!tried_) {
    tried_ = true;
    Open();
  }
  if (device_ == 0 || samples_.empty()) return;
  const auto bytes = static_cast<Uint32>(samples_.size() * sizeof(float));
  // Beeps in quick succession join up; a pile of them would only drone on.
  if (SDL_GetQueuedAudioSize(device_) > bytes) return;
  SDL_QueueAudio(device_, samples_.data(), bytes);
}

}  // namespace poprange::sdl
