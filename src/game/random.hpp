// The game's one random generator. Fixed so that a seed replays a game.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace poprange {

class Random {
 public:
  void Seed(uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  uint32_t SeedValue() const { return seed_; }
  // Uniform in [0, 1): the top 24 bits of one draw.
  float Next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }
  // floor(rnd x n), the product taken in float.
  int16_t Below(int n) {
    const float r = Next();
    return static_cast<int16_t>(std::floor(r * static_cast<float>(n)));
  }

 private:
  std::mt19937 engine_;
  uint32_t seed_ = 5489u;
};

}  // namespace poprange
