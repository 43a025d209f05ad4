/*
 * Makes temporaries beside a target, fills them and moves them over it, hiding the differences
 * between Windows and POSIX calls. A save runs from CreateTemporary through the writing and
 * flushing to PutInPlace, so the target's name changes hands only once the new bytes are complete.
 * Failures travel as errno-style codes, into which Windows errors are translated, and a temporary
 * that cannot be finished or renamed is removed. IsTemporaryOf recognises the names that
 * CreateTemporary builds, so the two must change together.
 */
#include "files/temporary.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <thread>
#else
#include <unistd.h>
#endif

namespace poprange {

namespace fs = std::filesystem;

namespace files_internal {

#ifdef _WIN32
int Fsync(int fd) { return _commit(fd); }
void KeepOwnerAndMode(int, const fs::path&) {}
#else
#ifdef __EMSCRIPTEN__
// The page's fsync writes the whole folder to the browser's storage and
// sleeps until it is done: the program would be left half-way through a save
// as the page goes. The page keeps its files itself (web_library.js).
int Fsync(int) { return 0; }
#else
int Fsync(int fd) { return fsync(fd); }
#endif

void KeepOwnerAndMode(int fd, const fs::path& old) {
  struct stat st {};
  // With no regular file to copy from, the temporary keeps the owner and mode it was created with.
  if (::stat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Giving away the owner usually needs root, so a refusal is followed by a try at the group
  // alone; -1 leaves the owner as it is. The mode is set last because a change of owner can clear
  // the set-user-ID and set-group-ID bits.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  (void)!fchmod(fd, st.st_mode & 07777);
}
#endif

int Open(const fs::path& path, int flags, int mode) {
#ifdef _WIN32
  return _wopen(path.c_str(), flags | _O_BINARY, mode == 0 ? 0 : (_S_IREAD | _S_IWRITE));
#else
  return ::open(path.c_str(), flags, mode);
#endif
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
#endif
    // Interrupted before anything was written: the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing sets no errno, so one is supplied for the caller to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    // The system may take only part: after 4096 of 10000 bytes the next round offers the remaining
    // 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int Close(int fd) {
#ifdef _WIN32
  return _close(fd);
#else
  return ::close(fd);
#endif
}

void SyncFolder(const fs::path& dir) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  // A target given as a bare name has an empty parent, which means the current folder.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)!fsync(fd);
  ::close(fd);
#else
  (void)dir;
#endif
}

}  // namespace files_internal

namespace {

// Six letters no other run is likely to pick at the same moment; the
// exclusive create settles any clash.
// A temporary's name: the target's, a dot, kUniqueLetters letters or digits,
// then kTemporaryEnd.
constexpr std::size_t kUniqueLetters = 6;
constexpr std::string_view kTemporaryEnd = ".tmp";

// Clock, process id and a counter are mixed into one number, and its base-36 digits choose the
// letters. The counter makes two calls within one clock tick start from different values.
std::string UniqueLetters() {
  static uint64_t counter = 0;
  uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(
#ifdef _WIN32
                    _getpid()
#else
                    getpid()
#endif
                        )
                << 32) ^
               (++counter * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(kUniqueLetters, 'a');
  for (char& c : out) {
    c = kLetters[x % 36];
    x /= 36;
  }
  return out;
}

}  // namespace

namespace files_internal {

NewFile CreateTemporary(const fs::path& target, int mode) {
  NewFile t;
  for (int attempt = 0; attempt < 100; ++attempt) {
    t.path = target;
    t.path += "." + UniqueLetters() + std::string(kTemporaryEnd);
    t.fd = Open(t.path, O_WRONLY | O_CREAT | O_EXCL | kNoFollow | kCloseOnExec, mode);
    if (t.fd >= 0) return t;
    // Only a taken name is worth another draw; a shut folder or a full disk would fail the same
    // way each time.
    if (errno != EEXIST) break;
  }
  t.error = errno;
  return t;
}

fs::path WriteTemporary(const fs::path& target, std::string_view bytes, int& error) {
  NewFile t = CreateTemporary(target);
  if (t.fd < 0) {
    error = t.error;
    return {};
  }
  KeepOwnerAndMode(t.fd, target);
  bool ok = WriteAll(t.fd, bytes) && Fsync(t.fd) == 0;
  // Taken before Close, which may overwrite errno.
  error = errno;
  ok = Close(t.fd) == 0 && ok;
  if (ok) return t.path;
  if (error == 0) error = EIO;
  std::error_code ec;
  fs::remove(t.path, ec);
  return {};
}

#ifdef _WIN32

namespace {

// Long enough for another game to finish reading the table or saving it.
constexpr int kTries = 200;
// With 200 tries there are 199 waits between them, so a file that stays in use holds the caller
// for about two seconds.
constexpr std::chrono::milliseconds kBetweenTries{10};

// Access denied can also be lasting, as with a read-only file; such a case goes through all the
// tries before it is reported.
bool InUseForAMoment(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::error_code AsErrno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {ENOENT, std::generic_category()};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {ENOSPC, std::generic_category()};
    case ERROR_WRITE_PROTECT:
      return {EROFS, std::generic_category()};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {EACCES, std::generic_category()};
    default:
      return {EIO, std::generic_category()};
  }
}

}  // namespace

void RenameOver(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    const DWORD error = GetLastError();
    if (!InUseForAMoment(error) || attempt + 1 >= kTries) {
      ec = AsErrno(error);
      return;
    }
    std::this_thread::sleep_for(kBetweenTries);
  }
}

void RemoveFile(const fs::path& path, std::error_code& ec) {
  ec.clear();
  for (int attempt = 0;; ++attempt) {
    if (DeleteFileW(path.c_str())) return;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    if (!InUseForAMoment(error) || attempt + 1 >= kTries) {
      ec = AsErrno(error);
      return;
    }
    std::this_thread::sleep_for(kBetweenTries);
  }
}

#else

void RenameOver(const fs::path& from, const fs::path& to, std::error_code& ec) { fs::rename(from, to, ec); }

void RemoveFile(const fs::path& path, std::error_code& ec) { fs::remove(path, ec); }

#endif

int PutInPlace(const fs::path& temporary, const fs::path& target) {
  std::error_code ec;
  RenameOver(temporary, target, ec);
  if (ec) {
    // Copied first because the remove below reuses ec and would wipe the rename's code.
    const int error = ec.value();
    fs::remove(temporary, ec);
    return error;
  }
  // The rename is a change to the folder, so the folder is synced for the new name to last through
  // a crash.
  SyncFolder(target.parent_path());
  return 0;
}

}  // namespace files_internal

bool IsTemporaryOf(std::string_view name, std::string_view target) {
  // The length is settled first, so the fixed positions below exist. For target "a.tab",
  // "a.tab.k3x9q0.tmp" fits with 5 + 1 + 6 + 4 = 16 characters.
  if (name.size() != target.size() + 1 + kUniqueLetters + kTemporaryEnd.size() ||
      name.substr(0, target.size()) != target)
    return false;
  const std::string_view tail = name.substr(target.size());
  if (tail[0] != '.' || tail.substr(1 + kUniqueLetters) != kTemporaryEnd) return false;
  for (char c : tail.substr(1, kUniqueLetters))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace poprange
