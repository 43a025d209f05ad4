#pragma once

#include <cstddef>
#include <filesystem>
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

// Makes what a committed journal still lists and removes it; then removes
// in each folder the temporaries a set never committed left of the files
// named in leftovers. Call it under the lock the sets are made under.
void FinishFileSet(const std::filesystem::path& journal, const std::vector<std::filesystem::path>& folders,
                   const std::vector<std::string>& leftovers);

}  // namespace poprange
