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
  bool turn_ = false;          // the files go back to the port's store after it
  std::intptr_t handle_ = -1;  // a descriptor, or a Windows handle
  std::string why_;
};

// A port whose files are a copy in memory of a store that other programs
// share (the page's, the browser's storage, which its other tabs write too)
// takes its turn at that store before a save reads the table again, and
// gives it back as the table's lock is let go. ask asks for the turn without
// waiting (false: there is none to wait for); the run goes on once held says
// it has come, so nothing blocks; give sends the files back to the store and
// ends the turn (after every lock, in a turn or not); letGo ends a turn in
// which nothing was saved. Set once, by such a port's program.
struct StoreTurn {
  bool (*ask)() = nullptr;
  bool (*held)() = nullptr;
  void (*give)() = nullptr;
  void (*letGo)() = nullptr;
};
void SetStoreTurn(StoreTurn turn);
// Whether a turn was asked for; whether it has come (or none is asked).
bool AskStoreTurn();
bool StoreTurnHeld();
// The turn asked for ended, if no lock has ended it.
void LetGoOfStoreTurn();

// FILE.lock beside the file a FileLock locks (links followed).
std::filesystem::path LockFileOf(const std::filesystem::path& file);

}  // namespace poprange
