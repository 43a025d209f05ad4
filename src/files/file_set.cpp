#include "files/file_set.hpp"

#include <fstream>
#include <system_error>
#include <utility>

#include "files/writing.hpp"

namespace poprange {

namespace fs = std::filesystem;
using namespace files_internal;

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
  // The reader refuses a larger one.
  if (text.size() > kMaxJournalBytes) return "the list of its files would be larger than a journal may be";
  int error = 0;
  const fs::path temporary = WriteTemporary(journal_, text, error);
  if (temporary.empty()) return "writing beside " + Quoted(journal_) + " failed (" + ReasonFor(error) + ")";
  if (const int why = PutInPlace(temporary, journal_); why != 0)
    return Quoted(temporary) + " cannot be renamed (" + ReasonFor(why) + ")";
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
      RemoveFile(target, ec);
    } else {
      RenameOver(folders_[e.folder] / e.temporary, target, ec);
    }
    if (ec && problem.empty()) problem = Quoted(target) + " cannot be replaced (" + ReasonFor(ec.value()) + ")";
  }
  for (const fs::path& dir : folders_) SyncFolder(dir);
  if (one && !problem.empty()) {
    Discard();
    return problem;
  }
  entries_.clear();
  if (!one) RemoveFile(journal_, ec);
  // A rename that failed after the journal was in place is past undoing; the
  // journal stays for the next start to try again.
  return problem;
}

namespace {

struct Step {
  bool put = false;
  std::size_t folder = 0;
  std::string from, to;  // from: the temporary a put renames; to: the file
};

// One line of a journal as a step, or why it is none a set under rules
// writes.
std::string ReadStep(const std::string& line, const std::vector<fs::path>& folders, const JournalRules& rules,
                     Step& step) {
  const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
  if (a == std::string::npos || b == std::string::npos) return "a line that is no step";
  const std::string verb = line.substr(0, a), number = line.substr(a + 1, b - a - 1);
  if (number.size() != 1 || number[0] < '0' || static_cast<std::size_t>(number[0] - '0') >= folders.size())
    return "a folder that is none of the set's";
  step.folder = static_cast<std::size_t>(number[0] - '0');
  const std::string rest = line.substr(b + 1);
  if (verb == "remove") {
    step.to = rest;
    if (!PlainName(rest) || !rules.remove || !rules.remove(step.folder, rest)) return "a removal of " + rest;
    return {};
  }
  const std::size_t c = rest.find(' ');
  if (verb != "put" || c == std::string::npos) return "a line that is no step";
  step.put = true;
  step.from = rest.substr(0, c);
  step.to = rest.substr(c + 1);
  if (!PlainName(step.to) || !rules.put || !rules.put(step.folder, step.to)) return "a file put at " + step.to;
  if (!IsTemporaryOf(step.from, step.to)) return step.from + " put at " + step.to;
  // Gone is a rename already made; anything but a plain file was planted.
  std::error_code ec;
  const fs::file_status from = fs::symlink_status(folders[step.folder] / step.from, ec);
  if (fs::exists(from) && !fs::is_regular_file(from)) return step.from + ", which is not a plain file";
  return {};
}

// The journal's steps, or why it is not one to finish.
std::string ReadJournal(const fs::path& journal, const std::vector<fs::path>& folders, const JournalRules& rules,
                        std::vector<Step>& steps) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(journal, ec);
  if (!fs::is_regular_file(status)) return "it is not a plain file";
  const std::uintmax_t size = fs::file_size(journal, ec);
  if (ec || size > kMaxJournalBytes)
    return "it is " + std::to_string(size) + " bytes long, larger than any save writes";
  std::ifstream in(journal, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kJournalMagic) return "it is not the journal of a save";
  for (int n = 2; std::getline(in, line); ++n) {
    Step step;
    if (const std::string why = ReadStep(line, folders, rules, step); !why.empty())
      return "line " + std::to_string(n) + " asks for " + why + ", which no save does";
    steps.push_back(std::move(step));
  }
  if (in.bad()) return "it cannot be read";
  return {};
}

// Removes in each of the folders the temporaries of names there.
void RemoveTemporaries(const std::vector<std::pair<fs::path, std::string>>& names, const std::vector<fs::path>& dirs) {
  std::error_code ec;
  for (const fs::path& dir : dirs) {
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
}

}  // namespace

std::string FinishFileSet(const fs::path& journal, const std::vector<fs::path>& folders,
                          const std::vector<std::string>& leftovers, const JournalRules& rules) {
  std::error_code ec;
  std::string refused;
  if (fs::exists(fs::symlink_status(journal, ec))) {
    std::vector<Step> steps;
    if (const std::string why = ReadJournal(journal, folders, rules, steps); !why.empty()) {
      refused = "The file " + Quoted(journal) + " is left as it is, and nothing it lists is done: " + why + ".";
    } else {
      for (const Step& step : steps) {
        const fs::path& dir = folders[step.folder];
        if (!step.put) {
          RemoveFile(dir / step.to, ec);
        } else if (fs::exists(fs::symlink_status(dir / step.from, ec))) {
          RenameOver(dir / step.from, dir / step.to, ec);
        }
      }
      for (const fs::path& dir : folders) SyncFolder(dir);
      RemoveFile(journal, ec);
    }
  }
  // Temporaries of a set that was never committed, and of its journal.
  std::vector<std::pair<fs::path, std::string>> names;
  for (const fs::path& dir : folders)
    for (const std::string& name : leftovers) names.emplace_back(dir, name);
  names.emplace_back(journal.parent_path(), PathText(journal.filename()));
  std::vector<fs::path> dirs = folders;
  dirs.push_back(journal.parent_path());
  RemoveTemporaries(names, dirs);
  return refused;
}

}  // namespace poprange
