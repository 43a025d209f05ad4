#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace poprange {

// How long a game waits for the lock of a table another game is saving:
// a save takes a moment, fifty games ending together a few seconds.
inline constexpr std::chrono::milliseconds kLockPatience{10000};

// The lock of a file that games replace (links followed), held until
// destroyed: the games that share a table take turns at it, and a save
// that renames new files into the folder keeps it to the end. It is a
// write lock on FILE.lock beside the file, made with the file's mode and
// owner, which no save replaces; in a folder that takes no new files (a
// file written in place, never replaced) on the file itself. Only a player
// who may write there can take it. A lock held by another for longer than
// patience is given up: Locked() is false, and Why() says so.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file, std::chrono::milliseconds patience = kLockPatience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return held_; }
  // Why it is not locked, to follow the file's name: "its lock T.dat.lock
  // has been held by another game for more than 10 seconds".
  const std::string& Why() const { return why_; }

 private:
  bool held_ = false;
  bool turn_ = false;          // the store's turn taken, to give back
  std::intptr_t handle_ = -1;  // a descriptor, or a Windows handle
  std::string why_;
};

// A port whose files are a copy in memory of a store that keeps them (the
// page's, the browser's storage) takes its turn at that store around every
// lock: take may bring in what the store holds, give sends its own files
// back. Either may be none. Set once, by such a port's program.
struct StoreTurn {
  void (*take)() = nullptr;
  void (*give)() = nullptr;
};
void SetStoreTurn(StoreTurn turn);

// FILE.lock beside the file a FileLock locks (links followed).
std::filesystem::path LockFileOf(const std::filesystem::path& file);

}  // namespace poprange
