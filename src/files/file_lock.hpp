#pragma once

#include <filesystem>

namespace poprange {

// An advisory lock on a file's folder (links followed), held until
// destroyed: the games that share a table take turns at it, and a save that
// renames new files into the folder keeps it to the end. Locked() is false
// where the folder cannot be opened at all.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace poprange
