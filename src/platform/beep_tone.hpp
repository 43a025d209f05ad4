// The beep's samples, the same from every port: a square wave with a short
// ramp at each end, so it starts and stops without a click. A port plays
// them through whatever sound its machine has.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace poprange {

inline constexpr double kBeepHz = 800.0;
inline constexpr double kBeepSeconds = 0.25;
inline constexpr double kBeepRampSeconds = 0.004;
inline constexpr float kBeepLevel = 0.25f;

constexpr std::size_t BeepSamples(int rate) { return static_cast<std::size_t>(rate * kBeepSeconds); }

// Fills n mono samples at `rate` per second.
inline void MakeBeep(int rate, float* out, std::size_t n) {
  const double ramp = kBeepRampSeconds * rate;
  for (std::size_t i = 0; i < n; ++i) {
    // x - floor(x) is fmod(x, 1) exactly for x >= 0, without its loop.
    const double cycles = static_cast<double>(i) * kBeepHz / rate;
    const double phase = cycles - std::floor(cycles);
    const double wave = phase < 0.5 ? 1.0 : -1.0;
    const double envelope = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(n - 1 - i) / ramp});
    out[i] = static_cast<float>(wave * envelope * kBeepLevel);
  }
}

}  // namespace poprange
