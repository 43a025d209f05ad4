// libFuzzer entry: any bytes through the check of fuzz/checks.hpp.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string problem = poprange::fuzzcheck::CheckSheet(std::span<const uint8_t>(data, size));
  if (!problem.empty()) {
    std::fprintf(stderr, "CheckSheet: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
