/*
 * Writes archives in memory and reads them back with ReadZip, whole ones first and then damaged or
 * oversized ones. As WriteZip only stores, Deflated builds a compressed archive by patching the
 * headers of a stored one. The byte offsets used throughout count on its layout: a 30-byte local
 * header, the name, the data, then the central directory.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "files/zip.hpp"

namespace poprange {
namespace {

// A one-file archive as archivers write one when they deflate.
std::string Deflated(const std::string& name, const std::string& bytes) {
  std::string packed(compressBound(bytes.size()) + 16, '\0');
  z_stream z{};
  // Negative window bits give raw deflate data without zlib's own header and check sum, which is
  // how a zip entry holds it.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  // The stored archive's headers, with the method and the packed size changed.
  std::string zip = WriteZip({{name, std::string(packed.size(), 'x')}});
  // Zip numbers are little-endian: 0x1234 is stored as 34 12.
  const auto put16 = [&zip](std::size_t at, uint32_t v) {
    zip[at] = static_cast<char>(v & 0xff);
    zip[at + 1] = static_cast<char>(v >> 8);
  };
  const auto put32 = [&](std::size_t at, uint32_t v) {
    put16(at, v & 0xffff);
    put16(at + 2, v >> 16);
  };
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  // The first central header follows the local header, the name and the data. Only one file is in
  // the archive, so nothing else comes between.
  const std::size_t central = 30 + name.size() + packed.size();
  // Method, check sum and unpacked size, first in the local header, then in the central one. The
  // packed sizes need no change, because the filler was already as long as the packed data.
  for (const auto [method, crcAt, sizeAt] :
       {std::array<std::size_t, 3>{8, 14, 22}, {central + 10, central + 16, central + 24}}) {
    put16(method, 8);
    put32(crcAt, crc);
    put32(sizeAt, static_cast<uint32_t>(bytes.size()));
  }
  zip.replace(30 + name.size(), packed.size(), packed);
  return zip;
}

TEST(Zip, ReadsWhatItWritesAndWhatArchiversDeflate) {
  const std::vector<ZipEntry> entries = {{"high/RANGE.dat", "ALICE\r\n500\r\n"},
                                         {"high/recordings/RANGE/1.rec", std::string("x\0y", 3)},
                                         {"high/empty", ""}};
  const ZipRead read = ReadZip(WriteZip(entries));
  ASSERT_EQ(read.problem, "");
  ASSERT_EQ(read.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.entries[i].name, entries[i].name);
    EXPECT_EQ(read.entries[i].bytes, entries[i].bytes);
  }
  // 5000 equal letters shrink to far fewer bytes, so a reader that confused the packed and
  // unpacked sizes would fail.
  const std::string text(5000, 'a');
  const ZipRead deflated = ReadZip(Deflated("high/NIGHT.dat", text));
  ASSERT_EQ(deflated.problem, "");
  EXPECT_EQ(deflated.entries.at(0).bytes, text);
}

TEST(Zip, AnArchiveThatDoesNotReadWholeGivesNothingAndSaysWhy) {
  const std::string good = WriteZip({{"high/RANGE.dat", "ALICE\r\n500\r\n"}});
  std::string badCrc = good;
  // The name has 14 letters, so byte 44 is the first of the data: A becomes @ and the stored check
  // sum no longer fits.
  badCrc[30 + 14] ^= 1;  // a byte of the file itself
  std::string encrypted = good;
  encrypted[6] = 1;
  // Counted from the end: 22 bytes of end record, then the 46-byte central header with its
  // 14-letter name, whose flags are at 8. Bit 0 marks encryption, set in both headers so that they
  // agree.
  encrypted[good.size() - 22 - 46 - 14 + 8] = 1;  // the directory's flags
  std::vector<ZipEntry> many(300, ZipEntry{"a", "b"});
  // Cutting 30 bytes takes away the whole 22-byte end record, hence "no zip archive". In the last
  // case the file unpacks to 12 bytes, over the limit of 4.
  const struct {
    const char* what;
    std::string archive;
    ZipLimits limits;
    const char* said;
  } cases[] = {
      {"no zip", "ALICE\r\n500\r\n", {}, "no zip archive"},
      {"cut short", good.substr(0, good.size() - 30), {}, "no zip archive"},
      {"a byte changed", badCrc, {}, "check sum"},
      {"encrypted", encrypted, {}, "encrypted"},
      {"too many files", WriteZip(many), {}, "300 files"},
      {"too large unpacked", good, {256, 4}, "more than the few megabytes"},
  };
  for (const auto& c : cases) {
    const ZipRead read = ReadZip(c.archive, c.limits);
    EXPECT_NE(read.problem.find(c.said), std::string::npos) << c.what << ": " << read.problem;
    EXPECT_TRUE(read.entries.empty()) << c.what;
  }
}

}  // namespace
}  // namespace poprange
