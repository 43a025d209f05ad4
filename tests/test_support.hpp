// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <string>

namespace poprange::testing {

// The shared test data beside the checkout, or empty when this clone has none.
inline std::filesystem::path SharedTestData() {
  const std::filesystem::path p = std::filesystem::path(POPRANGE_SOURCE_DIR) / ".." / "shared" / "testdata";
  return std::filesystem::exists(p) ? std::filesystem::canonical(p) : std::filesystem::path{};
}

// A fresh empty folder under the build tree, removed first if it exists.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(POPRANGE_BINARY_DIR) / "scratch" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace poprange::testing
