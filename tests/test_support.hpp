// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace poprange::testing {

// The shared test data beside the checkout, or empty when this clone has none.
inline std::filesystem::path SharedTestData() {
  const std::filesystem::path p = std::filesystem::path(POPRANGE_SOURCE_DIR) / ".." / "shared" / "testdata";
  return std::filesystem::exists(p) ? std::filesystem::canonical(p) : std::filesystem::path{};
}

// The golden games: recorded scripts and their expected ends.
inline std::filesystem::path GoldenDir() {
  return std::filesystem::path(POPRANGE_SOURCE_DIR) / "tests" / "system" / "replay" / "golden";
}

// A fresh empty folder under the build tree, removed first if it exists.
inline std::filesystem::path ScratchDir(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(POPRANGE_BINARY_DIR) / "scratch" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// All of a file, or empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of exactly these bytes, its folders made first.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whether a temporary of file's (NAME.xxxxxx.tmp) is left beside it.
inline bool TemporaryLeftBeside(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string prefix = file.filename().string() + ".";
  for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 10 && name.rfind(prefix, 0) == 0 && name.substr(name.size() - 4) == ".tmp")
      return true;
  }
  return false;
}

}  // namespace poprange::testing
