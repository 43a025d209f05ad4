// The files of a zip archive, as any archiver writes one: stored or
// deflated, read through its central directory with every size and count
// bounded before anything is unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poprange {

struct ZipEntry {
  std::string name;   // as the archive spells it, '/' between folders
  std::string bytes;  // unpacked; empty for a folder
};

struct ZipRead {
  std::vector<ZipEntry> entries;  // files only, in the directory's order
  std::string problem;            // empty when the whole archive was read
};

struct ZipLimits {
  std::size_t entries = 256;
  std::uint64_t bytes = 16u << 20;  // unpacked, all entries together
};

ZipRead ReadZip(std::string_view archive, const ZipLimits& limits = {});

// A stored (uncompressed) archive of the entries, as the page writes one.
std::string WriteZip(const std::vector<ZipEntry>& entries);

}  // namespace poprange
