// Files replaced whole: written to a temporary made new beside the file
// (NAME.xxxxxx.tmp, never through a link, never over anything that is
// there) and renamed over it, so a failure at any point leaves the old file
// whole. A file that is a symbolic link is replaced where the link points,
// and the link stays; the replaced file's mode (and its owner and group,
// where this user may set them) go to the new one. Tables, pictures,
// recordings and traces are all written this way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace poprange {

// What went wrong, for the caller to word; `why` is worded for the player
// ("the disk is full", "permission denied").
struct FileFault {
  enum class Kind { None, Create, Write, Rename };
  Kind kind = Kind::None;
  std::string why;
  explicit operator bool() const { return kind != Kind::None; }
};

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

 private:
  std::filesystem::path path_, target_, temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

// Where a file may be written when its folder takes no new files: a file
// that is there and may be written gets the whole new content in one write,
// flushed to the disk, in place.
enum class InPlace { Never, WhenFolderIsShut };

// The whole of bytes in place of path. Returns an empty string, or what went
// wrong, worded to follow the file's name.
std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                InPlace inPlace = InPlace::Never);

}  // namespace poprange
