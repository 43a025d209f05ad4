// Files replaced whole: written to a temporary beside the file
// (TemporaryBeside) and renamed over it, so a failure at any point leaves the old file
// whole. Tables, pictures, recordings and traces are all written this way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace poprange {

// What went wrong, for the caller to word; `why` is the system's own text.
struct FileFault {
  enum class Kind { None, Create, Write, Rename };
  Kind kind = Kind::None;
  std::string why;
  explicit operator bool() const { return kind != Kind::None; }
};

// The temporary a file is written to before it is renamed over the file:
// path + ".tmp".
std::filesystem::path TemporaryBeside(const std::filesystem::path& path);

// A-Z in place of a-z, and the same for a text; nothing else changes.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // One dropped without Commit leaves its temporary for a post-mortem.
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
  std::filesystem::path path_, temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Whether this user may make a new file in dir, found by making one and
// removing it again; nothing stays behind.
bool FolderTakesFiles(const std::filesystem::path& dir);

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

// The whole of bytes in place of path. Returns an empty string, or what went
// wrong, worded to follow the file's name.
std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace poprange
