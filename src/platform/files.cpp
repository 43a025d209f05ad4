/*
 * Replaces a file by filling a temporary beside it and renaming that over the old one. Open, Write
 * and Commit run in that order. A short write is only remembered in failed_, and Commit turns it
 * into a fault and removes the temporary, so the target itself is touched by nothing but the
 * rename.
 */
#include "platform/files.hpp"

#include <cerrno>
#include <system_error>

namespace poprange {

ReplacementFile::~ReplacementFile() {
  if (file_) std::fclose(file_);
}

FileFault ReplacementFile::Open(const std::filesystem::path& path) {
  path_ = path;
  temporary_ = path;
  temporary_ += ".tmp";
  failed_ = false;
  file_ = std::fopen(temporary_.string().c_str(), "wb");
  if (!file_) return {FileFault::Kind::Create, std::generic_category().message(errno)};
  return {};
}

void ReplacementFile::Write(std::string_view bytes) {
  if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

FileFault ReplacementFile::Commit() {
  if (!file_) return {FileFault::Kind::Create, "not open"};
  // Closing flushes what stdio still buffers, so a full disk may show only here. It also has to
  // come before the rename, since Windows will not normally rename an open file.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code ec;
  if (failed_ || !closed) {
    std::filesystem::remove(temporary_, ec);
    return {FileFault::Kind::Write, "the disk may be full"};
  }
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    // The message is copied first because the remove below overwrites ec.
    FileFault fault{FileFault::Kind::Rename, ec.message()};
    std::filesystem::remove(temporary_, ec);
    return fault;
  }
  return {};
}

std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  ReplacementFile file;
  // Nothing was made, so there is nothing to remove.
  if (file.Open(path)) return file.Temporary().string() + " cannot be created beside it";
  file.Write(bytes);
  const FileFault fault = file.Commit();
  switch (fault.kind) {
    case FileFault::Kind::None:
      return {};
    case FileFault::Kind::Rename:
      return file.Temporary().string() + " cannot replace it (" + fault.why + ")";
    case FileFault::Kind::Create:
    case FileFault::Kind::Write:
      break;
  }
  return "writing " + file.Temporary().string() + " failed";
}

}  // namespace poprange
