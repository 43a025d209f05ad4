#include "files/file_set.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "files/temporary.hpp"

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

namespace {

std::string Quoted(const fs::path& p) { return PathText(p); }

}  // namespace

namespace {

constexpr std::string_view kJournalMagic = "poprange file set 1";

// A plain name in the folder: nothing that could reach out of it.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0\n\r", 5)) == std::string_view::npos;
}

}  // namespace

FileSet::FileSet(fs::path journal, std::vector<fs::path> folders)
    : journal_(std::move(journal)), folders_(std::move(folders)) {}

FileSet::~FileSet() { Discard(); }

void FileSet::Discard() {
  std::error_code ec;
  for (const Entry& e : entries_)
    if (!e.temporary.empty()) fs::remove(folders_[e.folder] / e.temporary, ec);
  entries_.clear();
}

std::string FileSet::Put(std::size_t folder, const std::string& name, std::string_view bytes) {
  const fs::path target = folders_[folder] / name;
  int error = 0;
  const fs::path temporary = WriteTemporary(target, bytes, error);
  if (temporary.empty()) return "writing beside " + Quoted(target) + " failed (" + ReasonFor(error) + ")";
  entries_.push_back({folder, PathText(temporary.filename()), name});
  return {};
}

void FileSet::Remove(std::size_t folder, const std::string& name) { entries_.push_back({folder, {}, name}); }

// The list of what is still to do, renamed into place: from then on the
// set counts as made. Empty, or what went wrong.
std::string FileSet::WriteJournal() const {
  std::string text(kJournalMagic);
  text += '\n';
  for (const Entry& e : entries_) {
    text += (e.temporary.empty() ? "remove " : "put ") + std::to_string(e.folder) + " ";
    if (!e.temporary.empty()) text += e.temporary + " ";
    text += e.name + "\n";
  }
  int error = 0;
  const fs::path temporary = WriteTemporary(journal_, text, error);
  if (temporary.empty()) return "writing beside " + Quoted(journal_) + " failed (" + ReasonFor(error) + ")";
  std::error_code ec;
  fs::rename(temporary, journal_, ec);
  if (ec) {
    const std::string why = ReasonFor(ec.value());
    fs::remove(temporary, ec);
    return Quoted(temporary) + " cannot be renamed (" + why + ")";
  }
  SyncFolder(journal_.parent_path());
  return {};
}

std::string FileSet::Commit() {
  std::error_code ec;
  const bool one = entries_.size() == 1 && !entries_[0].temporary.empty();
  if (!one && !entries_.empty()) {
    if (std::string problem = WriteJournal(); !problem.empty()) {
      Discard();
      return problem;
    }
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
    if (ec && problem.empty()) problem = Quoted(target) + " cannot be replaced (" + ReasonFor(ec.value()) + ")";
  }
  for (const fs::path& dir : folders_) SyncFolder(dir);
  if (one && !problem.empty()) {
    Discard();
    return problem;
  }
  entries_.clear();
  if (!one) fs::remove(journal_, ec);
  // A rename that failed after the journal was in place is past undoing; the
  // journal stays for the next start to try again.
  return problem;
}

namespace {

// One line of a journal made; false for a line no save writes, which ends
// the journal there.
bool MakeJournalLine(const std::string& line, const std::vector<fs::path>& folders) {
  std::error_code ec;
  const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
  if (a == std::string::npos || b == std::string::npos) return false;
  const std::string verb = line.substr(0, a);
  const std::size_t folder = static_cast<std::size_t>(std::atoi(line.substr(a + 1, b - a - 1).c_str()));
  if (folder >= folders.size()) return false;
  const std::string rest = line.substr(b + 1);
  if (verb == "remove" && PlainName(rest)) {
    fs::remove(folders[folder] / rest, ec);
    return true;
  }
  if (verb != "put") return false;
  const std::size_t c = rest.find(' ');
  if (c == std::string::npos) return false;
  const std::string from = rest.substr(0, c), to = rest.substr(c + 1);
  if (!PlainName(to) || !IsTemporaryOf(from, to)) return false;
  if (fs::exists(fs::symlink_status(folders[folder] / from, ec)))
    fs::rename(folders[folder] / from, folders[folder] / to, ec);
  return true;
}

// What a committed journal still lists, made; then the journal goes.
void FinishJournal(const fs::path& journal, const std::vector<fs::path>& folders) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(journal, ec))) return;
  {
    std::ifstream in(journal, std::ios::binary);
    std::string line;
    bool valid = std::getline(in, line) && line == kJournalMagic;
    while (valid && std::getline(in, line)) valid = MakeJournalLine(line, folders);
  }  // closed: Windows removes no file that is open
  for (const fs::path& dir : folders) SyncFolder(dir);
  fs::remove(journal, ec);
}

// In dir, the temporaries of the names kept for dir.
void RemoveTemporaries(const fs::path& dir, const std::vector<std::pair<fs::path, std::string>>& names) {
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = PathText(it->path().filename());
    for (const auto& [where, name] : names)
      if (where == dir && IsTemporaryOf(entry, name)) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
        break;
      }
  }
}

}  // namespace

void FinishFileSet(const fs::path& journal, const std::vector<fs::path>& folders,
                   const std::vector<std::string>& leftovers) {
  FinishJournal(journal, folders);
  // Temporaries of a set that was never committed, and of its journal.
  std::vector<std::pair<fs::path, std::string>> names;
  for (const fs::path& dir : folders)
    for (const std::string& name : leftovers) names.emplace_back(dir, name);
  names.emplace_back(journal.parent_path(), PathText(journal.filename()));
  for (const fs::path& dir : folders) RemoveTemporaries(dir, names);
  RemoveTemporaries(journal.parent_path(), names);
}

}  // namespace poprange
