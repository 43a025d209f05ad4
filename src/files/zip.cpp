/*
 * Unpacks a zip archive held in memory and builds a new one the same way. Reading starts from the
 * back: the end record gives the directory's place and count, and each directory entry then leads
 * to its data, which is unpacked and held against the size and check sum the directory gives. A
 * running budget of unpacked bytes is passed from entry to entry, and the first problem ends the
 * read with no entries at all. Writing stores the bytes unpacked, so it never calls the inflater.
 */
#include "files/zip.hpp"

#include <zlib.h>

#include <limits>

#include "files/byte_order.hpp"

namespace poprange {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kCentralBytes = 46;
constexpr std::size_t kLocalBytes = 30;

// The call with Z_NULL gives zlib's starting value, and each piece continues from the sum before
// it, so the split does not change the result. Empty input gives 0, which is what an empty file's
// entry must carry.
uint32_t Crc(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

// Raw deflate into exactly size bytes; false for anything else.
bool Inflate(std::string_view packed, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  z_stream z{};
  // The negative window size tells zlib that the data is bare deflate, as zip keeps it, with no
  // zlib header or trailer to look for.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(size);
  const int result = inflate(&z, Z_FINISH);
  // Both tests are needed. A stream that would unpack to more than size runs out of room and never
  // reports its end; one that unpacks to less reports its end but fails the count.
  const bool whole = result == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return whole;
}

// The end record: the last one in the archive's tail (a comment may follow it).
std::size_t FindEnd(std::string_view b) {
  if (b.size() < kEndBytes) return std::string_view::npos;
  // The comment's length is a 16-bit field, so the record cannot begin earlier than 65,535 bytes
  // before its latest possible place.
  const std::size_t lowest = b.size() > kEndBytes + 0xffff ? b.size() - kEndBytes - 0xffff : 0;
  // Starts one past the last place because the test decrements first. The signature could also
  // turn up inside a comment, so the comment length must reach the archive's last byte exactly: in
  // 100 bytes with a 10-byte comment, the record is accepted at 68 (68 + 22 + 10).
  for (std::size_t at = b.size() - kEndBytes + 1; at-- > lowest;)
    if (ReadLe32(b, at) == kEndSignature && at + kEndBytes + ReadLe16(b, at + 20) == b.size()) return at;
  return std::string_view::npos;
}

// One entry of the directory at `at` (moved past it), read into entry;
// empty, or what is wrong. A folder leaves entry's bytes empty and its name
// ending in '/'.
std::string ReadEntry(std::string_view b, std::size_t& at, std::size_t end, std::size_t directoryAt,
                      std::uint64_t& left, ZipEntry& entry) {
  if (at + kCentralBytes > end || ReadLe32(b, at) != kCentralSignature) return "its directory is damaged";
  const uint32_t flags = ReadLe16(b, at + 8), method = ReadLe16(b, at + 10), crc = ReadLe32(b, at + 16);
  // Sizes and check sum are taken from the directory; the local header serves only to find the
  // data, since an archiver may leave its own copies of them zero.
  const std::size_t packedSize = ReadLe32(b, at + 20), size = ReadLe32(b, at + 24);
  const std::size_t nameBytes = ReadLe16(b, at + 28), extraBytes = ReadLe16(b, at + 30),
                    commentBytes = ReadLe16(b, at + 32);
  const std::size_t localAt = ReadLe32(b, at + 42);
  if (at + kCentralBytes + nameBytes + extraBytes + commentBytes > end) return "its directory is damaged";
  entry.name.assign(b.substr(at + kCentralBytes, nameBytes));
  // Moved on before the entry itself is judged, so that a folder's early return still leaves the
  // caller at the next entry.
  at += kCentralBytes + nameBytes + extraBytes + commentBytes;
  if (!entry.name.empty() && entry.name.back() == '/') return {};
  if (flags & 1u) return entry.name + " is encrypted";
  if (method != 0 && method != 8) return entry.name + " is packed in a way this game does not unpack";
  // Tested before Inflate reserves size bytes, so a small archive cannot claim a huge buffer. With
  // 16 MB allowed and 10 MB used, a 7 MB entry stops here.
  if (size > left) return "it unpacks to more than the few megabytes a tables' archive holds";
  left -= size;
  if (localAt + kLocalBytes > directoryAt || ReadLe32(b, localAt) != kLocalSignature)
    return entry.name + " is not where the directory says";
  // The local header has its own name and extra lengths, and the extra field often differs from
  // the directory's, so the data's start must be worked out from these.
  const std::size_t dataAt = localAt + kLocalBytes + ReadLe16(b, localAt + 26) + ReadLe16(b, localAt + 28);
  // The first half keeps the subtraction in the second from wrapping below zero. File data has to
  // end before the directory starts.
  if (dataAt > directoryAt || packedSize > directoryAt - dataAt) return entry.name + " is cut short";
  const std::string_view packed = b.substr(dataAt, packedSize);
  if (method == 0) {
    if (packedSize != size) return entry.name + " is damaged";
    entry.bytes.assign(packed);
  } else if (!Inflate(packed, size, entry.bytes)) {
    return entry.name + " is damaged: it does not unpack";
  }
  if (Crc(entry.bytes) != crc) return entry.name + " is damaged: its check sum differs";
  return {};
}

}  // namespace

ZipRead ReadZip(std::string_view b, const ZipLimits& limits) {
  ZipRead read;
  // Drops what was already unpacked, so a caller sees either the whole archive or a problem, never
  // a part.
  const auto fail = [&read](std::string why) {
    read.entries.clear();
    read.problem = std::move(why);
    return read;
  };
  const std::size_t end = FindEnd(b);
  if (end == std::string_view::npos) return fail("it is no zip archive (no end record), or it is cut short");
  const std::size_t count = ReadLe16(b, end + 10);
  const std::size_t directorySize = ReadLe32(b, end + 12), directoryAt = ReadLe32(b, end + 16);
  if (ReadLe16(b, end + 4) != 0 || ReadLe16(b, end + 8) != count) return fail("it is split over several disks");
  // These full values are zip64's sign that the real number is kept elsewhere. Tested before the
  // limit on entries, which would otherwise report 65,535 files.
  if (count == 0xffff || directoryAt == 0xffffffff) return fail("it is a zip64 archive, larger than a table's ever is");
  if (count > limits.entries)
    return fail("it holds " + std::to_string(count) + " files, more than " + std::to_string(limits.entries));
  if (directoryAt > end || directorySize > end - directoryAt) return fail("its directory lies outside it");
  std::uint64_t left = limits.bytes;
  std::size_t at = directoryAt;
  for (std::size_t i = 0; i < count; ++i) {
    ZipEntry entry;
    if (std::string problem = ReadEntry(b, at, end, directoryAt, left, entry); !problem.empty()) return fail(problem);
    // A folder is read past but not kept. The test for an empty name comes first because back()
    // may not be called on an empty string.
    if (entry.name.empty() || entry.name.back() != '/') read.entries.push_back(std::move(entry));
  }
  return read;
}

// Local headers and data go into out while the directory grows beside it, since each directory
// entry needs the offset its local header got. One file named "a" with 3 bytes takes 34 bytes, its
// directory entry 47 and the end record 22, 103 in all.
std::string WriteZip(const std::vector<ZipEntry>& entries) {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const auto localAt = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc(e.bytes);
    const auto size = static_cast<uint32_t>(e.bytes.size());
    const auto nameBytes = static_cast<uint32_t>(e.name.size());
    // Version 2.0, no flags, stored, no time.
    PutLe32(out, kLocalSignature);
    PutLe16(out, 20);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe32(out, 0);
    PutLe32(out, crc);
    PutLe32(out, size);
    // Packed and unpacked size, the same number for a stored file.
    PutLe32(out, size);
    PutLe16(out, nameBytes);
    PutLe16(out, 0);
    out += e.name;
    out += e.bytes;
    PutLe32(directory, kCentralSignature);
    PutLe16(directory, 20);
    PutLe16(directory, 20);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe32(directory, 0);
    PutLe32(directory, crc);
    PutLe32(directory, size);
    PutLe32(directory, size);
    PutLe16(directory, nameBytes);
    PutLe32(directory, 0);  // extra and comment lengths
    PutLe32(directory, 0);  // disk, internal attributes
    PutLe32(directory, 0);  // external attributes
    PutLe32(directory, localAt);
    directory += e.name;
  }
  const auto directoryAt = static_cast<uint32_t>(out.size());
  out += directory;
  PutLe32(out, kEndSignature);
  // Two 16-bit disk numbers in one, both 0. The count follows twice, for this disk and for the
  // whole archive; ReadZip refuses an archive where the two differ.
  PutLe32(out, 0);
  PutLe16(out, static_cast<uint32_t>(entries.size()));
  PutLe16(out, static_cast<uint32_t>(entries.size()));
  PutLe32(out, static_cast<uint32_t>(directory.size()));
  PutLe32(out, directoryAt);
  PutLe16(out, 0);
  return out;
}

}  // namespace poprange
