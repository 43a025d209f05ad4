#include "platform/sdl/beep_device.hpp"

#include <SDL.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/sdl/tone.hpp"

namespace poprange::sdl {
namespace {

// Some sound libraries print their own complaints when there is no sound
// card; a machine without one simply plays no beep.
class QuietStderr {
 public:
#ifdef _WIN32
  QuietStderr() {}
#else
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
#endif
};

}  // namespace

BeepDevice::~BeepDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BeepDevice::Open() {
  // Opened at the first beep: a game that never beeps never holds a device.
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
