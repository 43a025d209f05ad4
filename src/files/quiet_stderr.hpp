// Standard error sent nowhere while it lives. Some system libraries print
// their own complaints when SDL probes for what is not there (no sound card,
// no Wayland session); SDL's own answer says what matters, in our words.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace poprange {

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

}  // namespace poprange
