/*
 * Replaces files so that a reader finds either the old content or the new, and finishes sets of
 * replacements that were cut short. The usual path is the same throughout: a new temporary is made
 * beside the target, filled, flushed to the disk and renamed over it, then the folder is flushed.
 * FileSet adds a journal between the temporaries and the renames, and FinishFileSet reads that
 * journal back. The journal's text and the form of a temporary's name are thus shared by writer
 * and reader, and must change together. System errors pass through ReasonFor to become words for
 * the player.
 */
#include "files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace poprange {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Zero adds nothing when joined into the open flags, so callers need no case for Windows.
constexpr int kNoFollow = 0;
constexpr int kCloseOnExec = 0;
int Fsync(int fd) { return _commit(fd); }
void KeepOwnerAndMode(int, const fs::path&) {}
#else
constexpr int kNoFollow = O_NOFOLLOW;
constexpr int kCloseOnExec = O_CLOEXEC;
int Fsync(int fd) { return fsync(fd); }

// What the old file had: its mode, and its owner and group where this user
// may give them (root may; a member of the file's group may give the group).
void KeepOwnerAndMode(int fd, const fs::path& old) {
  struct stat st {};
  // With no old file, or something other than a plain file there, the temporary keeps the mode it
  // was created with.
  if (::stat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // The owner is set before the mode because a change of owner may clear the set-user and
  // set-group bits. Where giving both is refused, -1 leaves the user alone and tries the group by
  // itself. The mask then keeps only permission bits: 0100644 becomes 0644.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  (void)!fchmod(fd, st.st_mode & 07777);
}
#endif

int Open(const fs::path& path, int flags, int mode = 0) {
#ifdef _WIN32
  // Without _O_BINARY Windows would write each newline as two bytes.
  return _wopen(path.c_str(), flags | _O_BINARY, mode == 0 ? 0 : (_S_IREAD | _S_IWRITE));
#else
  return ::open(path.c_str(), flags, mode);
#endif
}

// Writes all of bytes, in one call where the system takes it so.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
#endif
    // A signal stopped the call before it took any bytes, so the same bytes are offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, and callers build their message from errno, so
      // one is given here.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    // A short write goes on from where it stopped: of 1000 bytes with 600 taken, the next call
    // gets the last 400.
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

// A rename is an entry in the folder, so flushing the file alone does not make it outlast a power
// cut. Failure is ignored: by then the rename has been made and there is nothing to undo.
void SyncFolder(const fs::path& dir) {
#ifndef _WIN32
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)!fsync(fd);
  ::close(fd);
#else
  (void)dir;
#endif
}

// Six letters no other run is likely to pick at the same moment; the
// exclusive create settles any clash.
// A temporary's name: the target's, a dot, kUniqueLetters letters or digits,
// then kTemporaryEnd.
constexpr std::size_t kUniqueLetters = 6;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string UniqueLetters() {
  // The counter keeps two calls within one clock tick of the same process from starting at the
  // same value.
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
  // These shifts and multiplications spread each input bit over the whole number, so that
  // neighbouring ticks or process numbers give unlike letters.
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(kUniqueLetters, 'a');
  for (char& c : out) {
    // Takes base-36 digits, lowest first. If x were 100, 100 % 36 = 28 gives '2', then 100 / 36 =
    // 2 gives 'c', and the rest are 'a': "2caaaa".
    c = kLetters[x % 36];
    x /= 36;
  }
  return out;
}

// fd stays -1 on failure, and error then holds the errno of the last try. path is the last name
// tried, whether or not it was made.
struct NewFile {
  int fd = -1;
  fs::path path;
  int error = 0;
};

// target.xxxxxx.tmp beside target, made new: never an existing name, never
// through a link planted at the name.
NewFile CreateTemporary(const fs::path& target, int mode = 0666) {
  NewFile t;
  for (int attempt = 0; attempt < 100; ++attempt) {
    t.path = target;
    // Added to the whole path, so the temporary lies in the target's own folder: a rename cannot
    // cross from one file system to another.
    t.path += "." + UniqueLetters() + std::string(kTemporaryEnd);
    t.fd = Open(t.path, O_WRONLY | O_CREAT | O_EXCL | kNoFollow | kCloseOnExec, mode);
    if (t.fd >= 0) return t;
    // Only a name already taken is worth another try with new letters. After 100 such clashes the
    // caller gets EEXIST.
    if (errno != EEXIST) break;
  }
  t.error = errno;
  return t;
}

std::string Quoted(const fs::path& p) { return PathText(p); }

}  // namespace

// The bytes are copied unchanged into char8_t, the type by which std::filesystem::path knows its
// input is UTF-8.
std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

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
      // Making a new file gives ENOENT when the folder is missing, not the file, hence the
      // wording.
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
    // A relative link counts from the folder the link is in: /a/t pointing to b/u gives /a/b/u.
    // The result may itself be a link, so the loop looks again.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

bool IsTemporaryOf(std::string_view name, std::string_view target) {
  // The length is settled first, which keeps the offsets below within the name. For target "a.dat"
  // it must be 5 + 1 + 6 + 4 = 16, as in "a.dat.k3x9qz.tmp".
  if (name.size() != target.size() + 1 + kUniqueLetters + kTemporaryEnd.size() ||
      name.substr(0, target.size()) != target)
    return false;
  const std::string_view tail = name.substr(target.size());
  if (tail[0] != '.' || tail.substr(1 + kUniqueLetters) != kTemporaryEnd) return false;
  for (char c : tail.substr(1, kUniqueLetters))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

ReplacementFile::~ReplacementFile() { Abandon(); }

// Compares plain ranges, so the locale has no say and the bytes of longer UTF-8 characters pass
// through unchanged.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// Resets the fault state, so one object can serve again after Commit or Abandon. It must not be
// called while a file is still open, since file_ and temporary_ are simply overwritten.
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
    // errno is kept before the clean-up calls can change it. The descriptor still has to be closed
    // here, because no stream took it over.
    const int error = errno;
    Close(t.fd);
    std::error_code ec;
    fs::remove(temporary_, ec);
    return {FileFault::Kind::Create, ReasonFor(error)};
  }
  return {};
}

void ReplacementFile::Write(std::string_view bytes) {
  // After the first failure later writes do nothing, so error_ keeps the first cause and Commit
  // cannot put a file with a gap in place.
  if (file_ && !failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    error_ = errno;
  }
}

FileFault ReplacementFile::Commit() {
  if (!file_) return {FileFault::Kind::Create, "not open"};
  bool ok = !failed_;
  // fflush hands the C library's buffer to the system and Fsync sends it to the disk. Both must
  // come before the rename, or a crash could leave the new name on incomplete content.
  if (ok && (std::fflush(file_) != 0 || Fsync(fileno(file_)) != 0)) {
    ok = false;
    error_ = errno;
  }
  // The stream is closed even after a failure, to release it. A fault in closing counts only if
  // there was none before.
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  // Cleared before any return below, so the destructor's Abandon finds nothing to do.
  file_ = nullptr;
  std::error_code ec;
  if (!ok) {
    fs::remove(temporary_, ec);
    return {FileFault::Kind::Write, ReasonFor(error_ != 0 ? error_ : ENOSPC)};
  }
  fs::rename(temporary_, target_, ec);
  if (ec) {
    // The fault is worded first because the remove below reuses ec.
    FileFault fault{FileFault::Kind::Rename, ReasonFor(ec.value())};
    fs::remove(temporary_, ec);
    return fault;
  }
  SyncFolder(target_.parent_path());
  return {};
}

void ReplacementFile::Abandon() {
  if (!file_) return;
  // Closed before the remove, since Windows does not remove an open file.
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  fs::remove(temporary_, ec);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  FileStamp stamp;
  // The file may vanish between these calls, so each one's error is checked and ends in nullopt.
  stamp.size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  stamp.written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return stamp;
}

std::string WhyFolderTakesNoFiles(const fs::path& dir) {
  // Really making a file also finds a read-only disk, which permission bits would not show. The
  // temporary name keeps the trial from meeting a file already there.
  NewFile t = CreateTemporary((dir.empty() ? fs::path(".") : dir) / ".poprange-write-test");
  if (t.fd < 0) return ReasonFor(t.error);
  Close(t.fd);
  std::error_code ec;
  fs::remove(t.path, ec);
  return {};
}

bool FolderTakesFiles(const fs::path& dir) { return WhyFolderTakesNoFiles(dir).empty(); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

fs::path EntryIgnoringCase(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / Utf8Path(name);
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link that points to nothing still counts as an
  // exact match.
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
    if (SameIgnoringCase(PathText(it->path().filename()), name)) return dir / it->path().filename();
  return exact;
}

namespace {

// The whole content in one write over the old, then the old tail cut off:
// a table read after a crash between the two ignores what follows its
// twentieth line.
std::string WriteInPlace(const fs::path& file, std::string_view bytes) {
  // Opened without O_CREAT or O_TRUNC: only an existing file is written, and its old bytes stay
  // until new ones cover them.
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
  // Close stands first in the condition so that it runs whatever happened before.
  ok = Close(fd) == 0 && ok;
  if (!ok) return "writing it in place failed (" + ReasonFor(error) + ")";
  return {};
}

// bytes into a new temporary beside target, flushed to the disk, with the
// old file's mode; the temporary's name, or empty with error set.
fs::path WriteTemporary(const fs::path& target, std::string_view bytes, int& error) {
  NewFile t = CreateTemporary(target);
  if (t.fd < 0) {
    error = t.error;
    return {};
  }
  KeepOwnerAndMode(t.fd, target);
  bool ok = WriteAll(t.fd, bytes) && Fsync(t.fd) == 0;
  error = errno;
  ok = Close(t.fd) == 0 && ok;
  if (ok) return t.path;
  // An empty path tells the caller to word error, and 0 would read as success.
  if (error == 0) error = EIO;
  std::error_code ec;
  fs::remove(t.path, ec);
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
    // Only a refusal of permission leads to writing in place. On a full disk that would risk the
    // one good copy, so the old file is left alone.
    if (shut && inPlace == InPlace::WhenFolderIsShut && fs::is_regular_file(target, ec))
      return WriteInPlace(target, bytes);
    // These errors come from making the temporary, the others from filling it; the two messages
    // differ in that.
    if (error == EEXIST || error == ENOENT || error == EACCES || error == EPERM || error == EROFS ||
        error == ENAMETOOLONG || error == ENOTDIR)
      return "a temporary file cannot be made " + besideIt + " (" + ReasonFor(error) + ")";
    return "writing a temporary file " + besideIt + " failed (" + ReasonFor(error) + ")";
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    const std::string why = ReasonFor(ec.value());
    fs::remove(temporary, ec);
    return Quoted(temporary) + " cannot replace it (" + why + ")";
  }
  SyncFolder(target.parent_path());
  return {};
}

FileLock::FileLock(const fs::path& file) {
#ifndef _WIN32
  // The lock is on the table's folder, which no save replaces. A lock on the
  // table itself passed to whoever opened the new file the moment a save
  // renamed it into place, while that save was still putting its recordings.
  fs::path folder = LinkTarget(file).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Waits until any other holder lets go. If locking fails, fd_ stays -1 and Locked() answers
  // false.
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

namespace {

constexpr std::string_view kJournalMagic = "poprange file set 1";

// A plain name in the folder: nothing that could reach out of it.
bool PlainName(std::string_view name) {
  // The length 5 is given because the list holds a zero byte, at which a plain literal would end
  // and lose the two line breaks. Those are refused because the journal is read by lines.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0\n\r", 5)) == std::string_view::npos;
}

}  // namespace

FileSet::FileSet(fs::path journal, std::vector<fs::path> folders)
    : journal_(std::move(journal)), folders_(std::move(folders)) {}

FileSet::~FileSet() { Discard(); }

// Only temporaries are removed, never targets. Clearing the list makes a second call, as from the
// destructor, do nothing.
void FileSet::Discard() {
  std::error_code ec;
  for (const Entry& e : entries_)
    if (!e.temporary.empty()) fs::remove(folders_[e.folder] / e.temporary, ec);
  entries_.clear();
}

// folder must be less than the number of folders given to the constructor; it is not checked here.
// Writing at once brings out a full disk before any target is touched. After a failure the earlier
// puts remain listed, for Commit or the destructor to deal with.
std::string FileSet::Put(std::size_t folder, const std::string& name, std::string_view bytes) {
  const fs::path target = folders_[folder] / name;
  int error = 0;
  const fs::path temporary = WriteTemporary(target, bytes, error);
  if (temporary.empty()) return "writing beside " + Quoted(target) + " failed (" + ReasonFor(error) + ")";
  entries_.push_back({folder, PathText(temporary.filename()), name});
  return {};
}

void FileSet::Remove(std::size_t folder, const std::string& name) { entries_.push_back({folder, {}, name}); }

std::string FileSet::Commit() {
  std::error_code ec;
  // A single put needs no journal, as its one rename is already all or nothing. A single removal
  // does go through the journal.
  const bool one = entries_.size() == 1 && !entries_[0].temporary.empty();
  if (!one && !entries_.empty()) {
    std::string text(kJournalMagic);
    text += '\n';
    // Gives lines such as "put 0 a.dat.k3x9qz.tmp a.dat" and "remove 1 b.dat", in the order the
    // calls were made.
    for (const Entry& e : entries_) {
      text += (e.temporary.empty() ? "remove " : "put ") + std::to_string(e.folder) + " ";
      if (!e.temporary.empty()) text += e.temporary + " ";
      text += e.name + "\n";
    }
    int error = 0;
    const fs::path temporary = WriteTemporary(journal_, text, error);
    if (temporary.empty()) {
      Discard();
      return "writing beside " + Quoted(journal_) + " failed (" + ReasonFor(error) + ")";
    }
    fs::rename(temporary, journal_, ec);
    if (ec) {
      const std::string why = ReasonFor(ec.value());
      fs::remove(temporary, ec);
      Discard();
      return Quoted(temporary) + " cannot be renamed (" + why + ")";
    }
    // The journal's name must reach the disk before the first rename does, or a crash could leave
    // half a set with no list to finish it from.
    SyncFolder(journal_.parent_path());
  }
  // From here the set is made: what a kill stops, FinishFileSet completes.
  std::string problem;
  for (const Entry& e : entries_) {
    const fs::path target = folders_[e.folder] / e.name;
    if (e.temporary.empty()) {
      fs::remove(target, ec);
    } else {
      fs::rename(folders_[e.folder] / e.temporary, target, ec);
    }
    // Only the first problem is kept for the answer; the loop still goes on to the other entries.
    if (ec && problem.empty()) problem = Quoted(target) + " cannot be replaced (" + ReasonFor(ec.value()) + ")";
  }
  // The renames are flushed while the journal is still there to repeat them.
  for (const fs::path& dir : folders_) SyncFolder(dir);
  if (one && !problem.empty()) {
    Discard();
    return problem;
  }
  // Forgotten here so that the destructor does not go on to remove temporaries by these names.
  entries_.clear();
  if (!one) fs::remove(journal_, ec);
  // A rename that failed after the journal was in place is past undoing; the
  // journal stays for the next start to try again.
  return problem;
}

void FinishFileSet(const fs::path& journal, const std::vector<fs::path>& folders,
                   const std::vector<std::string>& leftovers) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(journal, ec))) {
    std::ifstream in(journal, std::ios::binary);
    std::string line;
    bool valid = std::getline(in, line) && line == kJournalMagic;
    while (valid && std::getline(in, line)) {
      // In "put 0 ..." a is 3 and b is 5. With no space at all, a + 1 wraps round to 0, which does
      // no harm because both are tested next.
      const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
      if (a == std::string::npos || b == std::string::npos) break;
      const std::string verb = line.substr(0, a);
      const std::size_t folder = static_cast<std::size_t>(std::atoi(line.substr(a + 1, b - a - 1).c_str()));
      // A negative number has become a huge size_t by the cast, so this one test refuses it as
      // well.
      if (folder >= folders.size()) break;
      const std::string rest = line.substr(b + 1);
      if (verb == "remove" && PlainName(rest)) {
        // Removing a file that is already gone is no error, so a removal made before the kill can
        // be repeated.
        fs::remove(folders[folder] / rest, ec);
      } else if (verb == "put") {
        const std::size_t c = rest.find(' ');
        if (c == std::string::npos) break;
        const std::string from = rest.substr(0, c), to = rest.substr(c + 1);
        // Testing to is enough for both names: a temporary of it adds only dots, lower-case
        // letters and digits.
        if (!PlainName(to) || !IsTemporaryOf(from, to)) break;
        // A temporary that is gone was renamed before the kill, so that line is already done.
        if (fs::exists(fs::symlink_status(folders[folder] / from, ec)))
          fs::rename(folders[folder] / from, folders[folder] / to, ec);
      } else {
        break;
      }
    }
    in.close();  // Windows removes no file that is open
    for (const fs::path& dir : folders) SyncFolder(dir);
    fs::remove(journal, ec);
  }
  // Temporaries of a set that was never committed, and of its journal.
  std::vector<std::pair<fs::path, std::string>> names;
  for (const fs::path& dir : folders)
    for (const std::string& name : leftovers) names.emplace_back(dir, name);
  // The journal is written through a temporary too, which a kill can leave in the journal's own
  // folder.
  names.emplace_back(journal.parent_path(), PathText(journal.filename()));
  // One round more than there are folders: with two, d is 0, 1 and then 2 for the journal's
  // folder. A name counts only in the folder it was listed with.
  for (std::size_t d = 0; d < folders.size() + 1; ++d) {
    const fs::path dir = d < folders.size() ? folders[d] : journal.parent_path();
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string entry = PathText(it->path().filename());
      for (const auto& [where, name] : names)
        if (where == dir && IsTemporaryOf(entry, name)) {
          // A separate code, because a failed remove stored in ec would end the scan of the
          // folder.
          std::error_code ignored;
          fs::remove(it->path(), ignored);
          break;
        }
    }
  }
}

fs::path PerUserFolder() {
#ifdef _WIN32
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) return fs::path(appData) / "poprange";
  return {};
#else
  // A relative XDG_DATA_HOME is to be ignored: it would put the tables
  // wherever the game happened to be started.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
    return fs::path(data) / "poprange";
  // Reached when XDG_DATA_HOME is unset, empty or relative, as an empty path is not absolute.
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "poprange";
  return {};
#endif
}

}  // namespace poprange
