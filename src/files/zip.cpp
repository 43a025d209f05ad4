#include "files/zip.hpp"

#include <zlib.h>

#include <limits>

namespace poprange {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kCentralBytes = 46;
constexpr std::size_t kLocalBytes = 30;

uint32_t Read16(std::string_view b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

uint32_t Read32(std::string_view b, std::size_t at) { return Read16(b, at) | Read16(b, at + 2) << 16; }

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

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
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(size);
  const int result = inflate(&z, Z_FINISH);
  const bool whole = result == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return whole;
}

// The end record: the last one in the archive's tail (a comment may follow it).
std::size_t FindEnd(std::string_view b) {
  if (b.size() < kEndBytes) return std::string_view::npos;
  const std::size_t lowest = b.size() > kEndBytes + 0xffff ? b.size() - kEndBytes - 0xffff : 0;
  for (std::size_t at = b.size() - kEndBytes + 1; at-- > lowest;)
    if (Read32(b, at) == kEndSignature && at + kEndBytes + Read16(b, at + 20) == b.size()) return at;
  return std::string_view::npos;
}

// One entry of the directory at `at` (moved past it), read into entry;
// empty, or what is wrong. A folder leaves entry's bytes empty and its name
// ending in '/'.
std::string ReadEntry(std::string_view b, std::size_t& at, std::size_t end, std::size_t directoryAt,
                      std::uint64_t& left, ZipEntry& entry) {
  if (at + kCentralBytes > end || Read32(b, at) != kCentralSignature) return "its directory is damaged";
  const uint32_t flags = Read16(b, at + 8), method = Read16(b, at + 10), crc = Read32(b, at + 16);
  const std::size_t packedSize = Read32(b, at + 20), size = Read32(b, at + 24);
  const std::size_t nameBytes = Read16(b, at + 28), extraBytes = Read16(b, at + 30), commentBytes = Read16(b, at + 32);
  const std::size_t localAt = Read32(b, at + 42);
  if (at + kCentralBytes + nameBytes + extraBytes + commentBytes > end) return "its directory is damaged";
  entry.name.assign(b.substr(at + kCentralBytes, nameBytes));
  at += kCentralBytes + nameBytes + extraBytes + commentBytes;
  if (!entry.name.empty() && entry.name.back() == '/') return {};
  if (flags & 1u) return entry.name + " is encrypted";
  if (method != 0 && method != 8) return entry.name + " is packed in a way this game does not unpack";
  if (size > left) return "it unpacks to more than the few megabytes a tables' archive holds";
  left -= size;
  if (localAt + kLocalBytes > directoryAt || Read32(b, localAt) != kLocalSignature)
    return entry.name + " is not where the directory says";
  const std::size_t dataAt = localAt + kLocalBytes + Read16(b, localAt + 26) + Read16(b, localAt + 28);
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
  const auto fail = [&read](std::string why) {
    read.entries.clear();
    read.problem = std::move(why);
    return read;
  };
  const std::size_t end = FindEnd(b);
  if (end == std::string_view::npos) return fail("it is no zip archive (no end record), or it is cut short");
  const std::size_t count = Read16(b, end + 10);
  const std::size_t directorySize = Read32(b, end + 12), directoryAt = Read32(b, end + 16);
  if (Read16(b, end + 4) != 0 || Read16(b, end + 8) != count) return fail("it is split over several disks");
  if (count == 0xffff || directoryAt == 0xffffffff) return fail("it is a zip64 archive, larger than a table's ever is");
  if (count > limits.entries)
    return fail("it holds " + std::to_string(count) + " files, more than " + std::to_string(limits.entries));
  if (directoryAt > end || directorySize > end - directoryAt) return fail("its directory lies outside it");
  std::uint64_t left = limits.bytes;
  std::size_t at = directoryAt;
  for (std::size_t i = 0; i < count; ++i) {
    ZipEntry entry;
    if (std::string problem = ReadEntry(b, at, end, directoryAt, left, entry); !problem.empty()) return fail(problem);
    if (entry.name.empty() || entry.name.back() != '/') read.entries.push_back(std::move(entry));
  }
  return read;
}

std::string WriteZip(const std::vector<ZipEntry>& entries) {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const auto localAt = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc(e.bytes);
    const auto size = static_cast<uint32_t>(e.bytes.size());
    const auto nameBytes = static_cast<uint32_t>(e.name.size());
    // Version 2.0, no flags, stored, no time.
    Put32(out, kLocalSignature);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, nameBytes);
    Put16(out, 0);
    out += e.name;
    out += e.bytes;
    Put32(directory, kCentralSignature);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, nameBytes);
    Put32(directory, 0);  // extra and comment lengths
    Put32(directory, 0);  // disk, internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, localAt);
    directory += e.name;
  }
  const auto directoryAt = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, kEndSignature);
  Put32(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryAt);
  Put16(out, 0);
  return out;
}

}  // namespace poprange
