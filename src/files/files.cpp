#include "files/files.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace poprange {

std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

ReplacementFile::~ReplacementFile() {
  if (file_) std::fclose(file_);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  return temporary;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

FileFault ReplacementFile::Open(const std::filesystem::path& path) {
  path_ = path;
  temporary_ = TemporaryBeside(path);
  failed_ = false;
#ifdef _WIN32
  file_ = _wfopen(temporary_.c_str(), L"wb");  // the narrow name would take the ANSI code page
#else
  file_ = std::fopen(temporary_.c_str(), "wb");
#endif
  if (!file_) return {FileFault::Kind::Create, std::generic_category().message(errno)};
  return {};
}

void ReplacementFile::Write(std::string_view bytes) {
  if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

FileFault ReplacementFile::Commit() {
  if (!file_) return {FileFault::Kind::Create, "not open"};
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code ec;
  if (failed_ || !closed) {
    std::filesystem::remove(temporary_, ec);
    return {FileFault::Kind::Write, "the disk may be full"};
  }
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    FileFault fault{FileFault::Kind::Rename, ec.message()};
    std::filesystem::remove(temporary_, ec);
    return fault;
  }
  return {};
}

void ReplacementFile::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
}

bool FolderTakesFiles(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path probe = dir / ".poprange-write-test";
  for (int n = 2; std::filesystem::exists(probe, ec); ++n) probe = dir / (".poprange-write-test-" + std::to_string(n));
  const bool made = static_cast<bool>(std::ofstream(probe, std::ios::binary));
  std::filesystem::remove(probe, ec);
  return made;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::filesystem::path EntryIgnoringCase(const std::filesystem::path& dir, std::string_view name) {
  const std::filesystem::path exact = dir / Utf8Path(name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
    if (SameIgnoringCase(PathText(it->path().filename()), name)) return dir / it->path().filename();
  return exact;
}

std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  ReplacementFile file;
  // Nothing was made, so there is nothing to remove.
  if (file.Open(path)) return PathText(file.Temporary()) + " cannot be created beside it";
  file.Write(bytes);
  const FileFault fault = file.Commit();
  switch (fault.kind) {
    case FileFault::Kind::None:
      return {};
    case FileFault::Kind::Rename:
      return PathText(file.Temporary()) + " cannot replace it (" + fault.why + ")";
    case FileFault::Kind::Create:
    case FileFault::Kind::Write:
      break;
  }
  return "writing " + PathText(file.Temporary()) + " failed";
}

}  // namespace poprange
