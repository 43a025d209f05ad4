#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "script/script.hpp"

namespace poprange {
namespace {

// The web build writes every real of a trace or recording without
// std::to_chars; the files must still be the desktop's, byte for byte.
std::string Expected(double v) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc{} ? std::string(text, end) : "(too long)";
}

std::string Portable(double v) {
  char buffer[32];
  return std::string(PortableRealText(v, buffer));
}

TEST(RealText, WithoutToCharsWritesWhatToCharsWrites) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          0.1,
                          1.5,
                          100.0,
                          36000.0,
                          36091.01953125,  // a clock reading of the game
                          86400.0,
                          static_cast<double>(0.1f),  // a float's seventeen digits
                          1e15,
                          1e16,                  // fixed and scientific tie: fixed
                          123456789012345678.0,  // whole, past its shortest digits
                          1e21,
                          1e22,
                          1e23,
                          0.001,
                          1e-5,
                          1e-7,
                          5e-324,  // the least double
                          2.2250738585072014e-308,
                          1.7976931348623157e308,
                          7.120236347223045e-307,  // a power of two: the nearest text misses
                          9.5367431640625e-07};
  for (double v : cases) {
    EXPECT_EQ(Portable(v), Expected(v)) << "for " << Expected(v);
    EXPECT_EQ(Portable(-v), Expected(-v)) << "for " << Expected(-v);
  }
  for (int k = -1074; k < 1024; ++k) {
    const double p = std::ldexp(1.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, std::numeric_limits<double>::infinity())})
      ASSERT_EQ(Portable(v), Expected(v)) << "next to 2^" << k;
  }
  std::mt19937_64 random(20260101);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    float reading;
    const auto low = static_cast<uint32_t>(bits);
    std::memcpy(&reading, &low, sizeof reading);
    const double clock = static_cast<float>(static_cast<double>(bits % 8640000) / 100.0);
    for (double v : {any, static_cast<double>(reading), clock}) {
      if (!std::isfinite(v)) continue;
      ASSERT_EQ(Portable(v), Expected(v)) << "bits " << bits;
    }
  }
}

}  // namespace
}  // namespace poprange
