#include "files/file_lock.hpp"

#include <fcntl.h>

#include "files/disk.hpp"
#include "files/temporary.hpp"

#ifndef _WIN32
#include <sys/file.h>
#include <unistd.h>
#endif

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

FileLock::FileLock(const fs::path& file) {
#ifndef _WIN32
  // The lock is on the table's folder, which no save replaces. A lock on the
  // table itself passed to whoever opened the new file the moment a save
  // renamed it into place, while that save was still putting its recordings.
  fs::path folder = LinkTarget(file).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
#else
  (void)file;
#endif
}

FileLock::~FileLock() {
  if (fd_ >= 0) Close(fd_);  // closing lets go of the lock
}

}  // namespace poprange
