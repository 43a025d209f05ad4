/*
 * Puts new content where an old file stood, by renaming a finished temporary over it.
 * ReplacementFile does this as a stream: Open, then Writes, then Commit or Abandon, with the first
 * failed write held in failed_ and error_ until Commit reports it. ReplaceFileContents does it in
 * one call when all the bytes are at hand, and can fall back to overwriting the file itself.
 */
#include "files/replacement.hpp"

#include <system_error>

#include "files/writing.hpp"

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

ReplacementFile::~ReplacementFile() { Abandon(); }

FileFault ReplacementFile::Open(const fs::path& path) {
  path_ = path;
  target_ = LinkTarget(path);
  failed_ = false;
  error_ = 0;
  NewFile t = CreateTemporary(target_);
  temporary_ = t.path;
  if (t.fd < 0) return {FileFault::Kind::Create, ReasonFor(t.error)};
#ifdef _WIN32
  file_ = _fdopen(t.fd, "wb");
#else
  KeepOwnerAndMode(t.fd, target_);
  file_ = fdopen(t.fd, "wb");
#endif
  if (!file_) {
    const int error = errno;
    // Without a stream the descriptor is still ours to close. errno was copied first because Close
    // and remove may change it.
    Close(t.fd);
    std::error_code ec;
    fs::remove(temporary_, ec);
    return {FileFault::Kind::Create, ReasonFor(error)};
  }
  return {};
}

void ReplacementFile::Write(std::string_view bytes) {
  if (file_ && !failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    error_ = errno;
  }
}

FileFault ReplacementFile::Commit() {
  if (!file_) return {FileFault::Kind::Create, "not open"};
  bool ok = !failed_;
  // The order matters: fflush hands the stream's buffer to the system, and only then can Fsync
  // bring those bytes to the disk. Both are skipped after a failed write.
  if (ok && (std::fflush(file_) != 0 || Fsync(fileno(file_)) != 0)) {
    ok = false;
    error_ = errno;
  }
  // Closed even after a failure, since the stream must be released; its own error counts only when
  // nothing failed earlier, so the first cause is the one reported.
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  file_ = nullptr;
  if (!ok) {
    std::error_code ec;
    fs::remove(temporary_, ec);
    return {FileFault::Kind::Write, ReasonFor(error_ != 0 ? error_ : ENOSPC)};
  }
  if (const int why = PutInPlace(temporary_, target_); why != 0) return {FileFault::Kind::Rename, ReasonFor(why)};
  return {};
}

void ReplacementFile::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  fs::remove(temporary_, ec);
}

namespace {

// The whole content in one write over the old, then the old tail cut off:
// a table read after a crash between the two ignores what follows its
// twentieth line.
std::string WriteInPlace(const fs::path& file, std::string_view bytes) {
  const int fd = Open(file, O_WRONLY | kCloseOnExec);
  if (fd < 0) return "it cannot be opened for writing (" + ReasonFor(errno) + ")";
  bool ok = WriteAll(fd, bytes);
#ifdef _WIN32
  ok = ok && _chsize_s(fd, static_cast<long long>(bytes.size())) == 0;
#else
  ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
#endif
  ok = ok && Fsync(fd) == 0;
  const int error = errno;
  ok = Close(fd) == 0 && ok;
  if (!ok) return "writing it in place failed (" + ReasonFor(error) + ")";
  return {};
}

}  // namespace

std::string ReplaceFileContents(const fs::path& path, std::string_view bytes, InPlace inPlace) {
  const fs::path target = LinkTarget(path);
  const std::string besideIt = target == path ? "beside it" : "beside " + Quoted(target);
  int error = 0;
  const fs::path temporary = WriteTemporary(target, bytes, error);
  if (temporary.empty()) {
    std::error_code ec;
    const bool shut = error == EACCES || error == EPERM;
    // Only a refusal of permission leads to the in-place write. A full disk, for instance, does
    // not, because overwriting would then risk the old content too.
    if (shut && inPlace == InPlace::WhenFolderIsShut && fs::is_regular_file(target, ec))
      return WriteInPlace(target, bytes);
    if (error == EEXIST || error == ENOENT || error == EACCES || error == EPERM || error == EROFS ||
        error == ENAMETOOLONG || error == ENOTDIR)
      return "a temporary file cannot be made " + besideIt + " (" + ReasonFor(error) + ")";
    return "writing a temporary file " + besideIt + " failed (" + ReasonFor(error) + ")";
  }
  if (const int why = PutInPlace(temporary, target); why != 0)
    return Quoted(temporary) + " cannot replace it (" + ReasonFor(why) + ")";
  return {};
}

}  // namespace poprange
