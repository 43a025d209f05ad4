#include "files/file_lock.hpp"

#include <thread>

#include "files/writing.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

namespace {

constexpr std::chrono::milliseconds kRetry{20};

StoreTurn storeTurn;
bool turnAsked = false;

std::string HeldTooLong(const fs::path& lock, std::chrono::milliseconds patience) {
  return "its lock " + PathText(lock.filename()) + " has been held by another game for more than " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count()) + " seconds";
}

}  // namespace

void SetStoreTurn(StoreTurn turn) { storeTurn = turn; }

bool AskStoreTurn() {
  turnAsked = storeTurn.ask && storeTurn.ask();
  return turnAsked;
}

bool StoreTurnHeld() { return !turnAsked || !storeTurn.held || storeTurn.held(); }

void LetGoOfStoreTurn() {
  if (turnAsked && storeTurn.letGo) storeTurn.letGo();
  turnAsked = false;
}

fs::path LockFileOf(const fs::path& file) {
  fs::path lock = LinkTarget(file);
  lock += ".lock";
  return lock;
}

#ifndef _WIN32

namespace {

// The lock file, made with the file's mode and owner the first time; a
// player who may not write it cannot open it.
int OpenLockFile(const fs::path& lock, const fs::path& target, int& error) {
  int fd = Open(lock, O_RDWR | O_CREAT | O_EXCL | kNoFollow | kCloseOnExec, 0666);
  if (fd < 0 && errno == EEXIST) fd = Open(lock, O_RDWR | kNoFollow | kCloseOnExec);
  error = errno;
  // Each time, so that a table whose mode changed shares its lock the same way.
  if (fd >= 0) KeepOwnerAndMode(fd, target);
  return fd;
}

// A write lock, which only a descriptor open for writing can take; one of
// the open file, not of the process, so that two in one program exclude
// each other too.
bool TryLock(int fd) {
#ifdef __EMSCRIPTEN__
  // The page's file system has no locks (EINVAL), and one program a page.
  (void)fd;
  return true;
#else
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  return fcntl(fd, F_OFD_SETLK, &whole) == 0;
#else
  return fcntl(fd, F_SETLK, &whole) == 0;
#endif
#endif
}

}  // namespace

FileLock::FileLock(const fs::path& file, std::chrono::milliseconds patience) {
  turn_ = storeTurn.give != nullptr;
  const fs::path target = LinkTarget(file), lock = LockFileOf(file);
  int error = 0;
  int fd = OpenLockFile(lock, target, error);
  // A folder that takes no new files: the file is written in place, so its
  // own inode stays, and only who may write it opens it so.
  const bool onTheFile = fd < 0 && (error == EACCES || error == EPERM || error == EROFS);
  if (onTheFile) {
    fd = Open(target, O_RDWR | kNoFollow | kCloseOnExec);
    const int tableError = errno;
    std::error_code ec;
    if (fd < 0 && !fs::exists(fs::symlink_status(lock, ec))) error = tableError;
  }
  if (fd < 0) {
    std::error_code ec;
    const bool lockThere = fs::exists(fs::symlink_status(lock, ec));
    why_ = "its lock " + PathText((lockThere ? lock : target).filename()) + " cannot be opened for writing (" +
           ReasonFor(error) + ")";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!TryLock(fd)) {
    const int why = errno;
    const bool held = why == EAGAIN || why == EACCES || why == EINTR;
    if (!held || std::chrono::steady_clock::now() >= deadline) {
      why_ =
          held ? HeldTooLong(onTheFile ? target : lock, patience) : "its lock cannot be taken (" + ReasonFor(why) + ")";
      Close(fd);
      return;
    }
    std::this_thread::sleep_for(kRetry);
  }
  handle_ = fd;
  held_ = true;
}

FileLock::~FileLock() {
  if (held_) Close(static_cast<int>(handle_));  // closing lets go of the lock
  if (turn_ && storeTurn.give) {
    turnAsked = false;
    storeTurn.give();
  }
}

#else

FileLock::FileLock(const fs::path& file, std::chrono::milliseconds patience) {
  const fs::path lock = LockFileOf(file);
  // Write access or none: a player who may not write beside the table
  // cannot take its lock. Others may open it meanwhile, to wait their turn.
  HANDLE h =
      CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    why_ = "its lock " + PathText(lock.filename()) + " cannot be opened for writing (" +
           (error == ERROR_ACCESS_DENIED ? std::string("permission denied") : "error " + std::to_string(error)) + ")";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) break;
    if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
      why_ = HeldTooLong(lock, patience);
      CloseHandle(h);
      return;
    }
    std::this_thread::sleep_for(kRetry);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  held_ = true;
}

FileLock::~FileLock() {
  // Closing the handle lets go of the lock.
  if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

#endif

}  // namespace poprange
