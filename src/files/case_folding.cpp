/*
 * Folds single characters by ASCII range, independent of locale, and builds the name comparison
 * and the folder search on that, so bytes of UTF-8 letters beyond ASCII must match exactly.
 */
#include "files/case_folding.hpp"

#include <system_error>

#include "files/path_text.hpp"

namespace poprange {

namespace fs = std::filesystem;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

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
  // symlink_status doesn't follow links, so a link to nothing still counts as the exact match.
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  // An unreadable folder ends the search, leaving the name as given.
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
    if (SameIgnoringCase(PathText(it->path().filename()), name)) return dir / it->path().filename();
  return exact;
}

}  // namespace poprange
