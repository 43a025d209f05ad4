#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace poprange {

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
  std::string WriteJournal() const;
  std::filesystem::path journal_;
  std::vector<std::filesystem::path> folders_;
  std::vector<Entry> entries_;
};

// The most a journal can hold: a set of a table and ten recordings takes a
// few hundred bytes.
inline constexpr std::uintmax_t kMaxJournalBytes = 16 * 1024;

// What the sets made in some folders may do there: whether a put may
// replace folders[folder]/name, and whether a removal may take it.
struct JournalRules {
  std::function<bool(std::size_t folder, std::string_view name)> put, remove;
};

// Makes what a committed journal still lists and removes it; then removes
// in each folder the temporaries a set never committed left of the files
// named in leftovers. Call it under the lock the sets are made under.
// A journal that is not one a set under these rules wrote (a link, larger
// than kMaxJournalBytes, a line of anything else, a put from anything but
// a plain temporary of its file) is left as it is and nothing of it is
// made: the answer is why, naming it; empty otherwise.
std::string FinishFileSet(const std::filesystem::path& journal, const std::vector<std::filesystem::path>& folders,
                          const std::vector<std::string>& leftovers, const JournalRules& rules);

}  // namespace poprange
