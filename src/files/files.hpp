// Files replaced whole: written to a temporary made new beside the file
// (NAME.xxxxxx.tmp, never through a link, never over anything that is
// there) and renamed over it, so a failure at any point leaves the old file
// whole. A file that is a symbolic link is replaced where the link points,
// and the link stays; the replaced file's mode (and its owner and group,
// where this user may set them) go to the new one. Tables, pictures,
// recordings and traces are all written this way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace poprange {

// What went wrong, for the caller to word; `why` is worded for the player
// ("the disk is full", "permission denied").
struct FileFault {
  enum class Kind { None, Create, Write, Rename };
  Kind kind = Kind::None;
  std::string why;
  explicit operator bool() const { return kind != Kind::None; }
};

// A system error number worded for the player: the disk full, read-only,
// permission denied, the name too long, else the system's own text.
std::string ReasonFor(int error);

// The file path names once symbolic links are followed: path itself when it
// is no link; for a link to nothing, the file the link would make.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

// Whether name is one of the temporaries made beside a file called target.
bool IsTemporaryOf(std::string_view name, std::string_view target);

// A-Z in place of a-z, and the same for a text; nothing else changes.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // One dropped without Commit removes its temporary: the file stays as it was.
  ~ReplacementFile();

  FileFault Open(const std::filesystem::path& path);
  bool IsOpen() const { return file_ != nullptr; }
  // A failed write is remembered and reported by Commit.
  void Write(std::string_view bytes);
  // Puts the file in place; on a fault the temporary is removed.
  FileFault Commit();
  // Removes the temporary unused: the file stays as it was.
  void Abandon();

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Temporary() const { return temporary_; }

 private:
  std::filesystem::path path_, target_, temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

// What shows that a file changed without reading it: its size and when it
// was last written.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};
// nullopt when there is no plain file at path.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// Whether this user may make a new file in dir, found by making one and
// removing it again; nothing stays behind, and nothing is made through a
// link.
bool FolderTakesFiles(const std::filesystem::path& dir);
// The same, as the reason it does not ("permission denied"); empty when it does.
std::string WhyFolderTakesNoFiles(const std::filesystem::path& dir);

// Paths from and to the UTF-8 the program keeps every text in. A path made
// from a plain string takes the ANSI code page on Windows, and its string()
// gives that back: names such as C:\Users\Jürgen need these.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// Whether two names differ at most in the case of A-Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// dir/name as it is spelt on the disk, matched without regard to the case of
// A-Z, as DOS matched names: an exact match first, else the first entry that
// differs only in case, else dir/name as given (which may not exist).
std::filesystem::path EntryIgnoringCase(const std::filesystem::path& dir, std::string_view name);

// Where a file may be written when its folder takes no new files: a file
// that is there and may be written gets the whole new content in one write,
// flushed to the disk, in place.
enum class InPlace { Never, WhenFolderIsShut };

// The whole of bytes in place of path. Returns an empty string, or what went
// wrong, worded to follow the file's name.
std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                InPlace inPlace = InPlace::Never);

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

// Files replaced together or not at all. Each one is written at once to a
// temporary beside its place; Commit then writes the list of renames and
// removals still to make (the journal) and renames it into place, the one
// step at which the whole set counts as made. The renames follow, and
// FinishFileSet makes the rest after a kill. A journal names files only by a
// folder's number in `folders` and a plain name, so it can touch nothing
// outside those folders.
class FileSet {
 public:
  FileSet(std::filesystem::path journal, std::vector<std::filesystem::path> folders);
  ~FileSet();  // a set never committed leaves nothing behind
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // bytes to replace folders[folder]/name; empty, or what went wrong.
  std::string Put(std::size_t folder, const std::string& name, std::string_view bytes);
  // folders[folder]/name to go, if it is there.
  void Remove(std::size_t folder, const std::string& name);
  // Empty once the set is made, or what went wrong (nothing changed then).
  std::string Commit();

 private:
  struct Entry {
    std::size_t folder;
    std::string temporary;  // empty: a removal
    std::string name;
  };
  void Discard();
  std::filesystem::path journal_;
  std::vector<std::filesystem::path> folders_;
  std::vector<Entry> entries_;
};

// Makes what a committed journal still lists and removes it; then removes
// in each folder the temporaries a set never committed left of the files
// named in leftovers. Call it under the lock the sets are made under.
void FinishFileSet(const std::filesystem::path& journal, const std::vector<std::filesystem::path>& folders,
                   const std::vector<std::string>& leftovers);

// The folder the player's own files go in when the data folder takes none:
// $XDG_DATA_HOME/poprange when that is an absolute path, else
// ~/.local/share/poprange (on Windows
// %APPDATA%\poprange), as the window's port finds it. Empty when the system
// names no home.
std::filesystem::path PerUserFolder();

}  // namespace poprange
