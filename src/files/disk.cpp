/*
 * Answers questions about paths by asking the file system, with error codes in place of
 * exceptions, so a refusal comes back as a value. The folder probe words its failure through
 * ReasonFor, and an empty reason means yes. Both open functions share one retry loop and differ in
 * stream type and mode.
 */
#include "files/disk.hpp"

#include <cerrno>
#include <system_error>
#include <thread>

#include "files/temporary.hpp"

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

std::string ReasonFor(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk is full";
    case EFBIG:
      return "the file would be bigger than the disk or this user may write";
    case EROFS:
      return "the disk is read-only";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENAMETOOLONG:
      return "the name is too long";
    case ENOENT:
      return "the folder is not there";
    case ENOTDIR:
      return "a part of the path is not a folder";
#ifdef ELOOP
    case ELOOP:
      return "too many symbolic links";
#endif
    default:
      return std::generic_category().message(error);
  }
}

fs::path LinkTarget(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  // A loop of links ends here, and the open that follows says so.
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link counts from the link's own folder: /a/T.dat pointing to b/T.dat gives
    // /a/b/T.dat.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code ec;
  // Follows links, so a link to a plain file gets that file's stamp. The file may vanish between
  // these calls, hence a check after each.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  stamp.written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return stamp;
}

std::string WhyFolderTakesNoFiles(const fs::path& dir) {
  NewFile t = CreateTemporary((dir.empty() ? fs::path(".") : dir) / ".poprange-write-test");
  if (t.fd < 0) return ReasonFor(t.error);
  Close(t.fd);
  std::error_code ec;
  fs::remove(t.path, ec);
  return {};
}

bool FolderTakesFiles(const fs::path& dir) { return WhyFolderTakesNoFiles(dir).empty(); }

namespace {

// open() until the stream opens, or the file is not there, or long enough
// for another game to have finished replacing it.
template <typename Stream, typename Open>
Stream Retried(const fs::path& path, Open open) {
  Stream stream = open();
#ifdef _WIN32
  // At most 200 tries 10 ms apart, so about two seconds of sleep before the closed stream is
  // returned.
  for (int attempt = 0; !stream.is_open() && attempt < 200; ++attempt) {
    std::error_code ec;
    // Waiting can't help when the file is missing.
    if (!fs::exists(path, ec)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stream = open();
  }
#else
  (void)path;
#endif
  return stream;
}

}  // namespace

std::ifstream OpenToRead(const fs::path& path) {
  return Retried<std::ifstream>(path, [&] { return std::ifstream(path, std::ios::binary); });
}

std::ofstream OpenToAppend(const fs::path& path) {
  // Append mode keeps the bytes already there, where a plain ofstream would empty the file on
  // opening.
  return Retried<std::ofstream>(path, [&] { return std::ofstream(path, std::ios::binary | std::ios::app); });
}

}  // namespace poprange
