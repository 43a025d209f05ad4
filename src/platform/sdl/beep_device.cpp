#include "platform/sdl/beep_device.hpp"

#include <SDL.h>

#include "files/quiet_stderr.hpp"

namespace poprange::sdl {

BeepDevice::~BeepDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BeepDevice::Open(int rate) {
  // Opened at the first sound: a game that never beeps never holds a device.
  // A machine without a sound card simply plays no sound. SDL turns the
  // sound's rate into the device's.
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void BeepDevice::Play(const Sound& sound) {
  if (!tried_) {
    tried_ = true;
    Open(sound.rate);
  }
  if (device_ == 0 || sound.count == 0) return;
  const auto bytes = static_cast<Uint32>(sound.count * sizeof(float));
  // Sounds in quick succession join up; a pile of them would only drone on.
  if (SDL_GetQueuedAudioSize(device_) > bytes) return;
  SDL_QueueAudio(device_, sound.samples, bytes);
}

}  // namespace poprange::sdl
