// libFuzzer entry: any bytes through the check of fuzz/checks.hpp.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string problem =
      poprange::fuzzcheck::CheckPlay(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "CheckPlay: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
