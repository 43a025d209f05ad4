// SHA-256 (FIPS 180-4), kept in the game so that it needs no library beyond
// zlib, in the browser build too. A recording names the sheet it was played
// on by this digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "script/script_header.hpp"

namespace poprange {

using Sha256Digest = SheetDigest;

// Bytes in, any number of times, then Finish once.
class Sha256 {
 public:
  void Update(const uint8_t* bytes, std::size_t size);
  void Update(std::string_view bytes) { Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  Sha256Digest Finish();

 private:
  void Blocks(const uint8_t* blocks, std::size_t count);
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes so far
};

Sha256Digest Sha256Of(std::string_view bytes);

// 64 lower-case hex digits.
inline std::string Sha256Hex(const Sha256Digest& digest) { return DigestHex(digest); }

// 64 hex digits of either case; nothing else.
inline std::optional<Sha256Digest> ParseSha256Hex(std::string_view hex) { return ParseDigestHex(hex); }

// The digest of a whole file; nullopt and a message naming the file when it
// cannot be read.
std::optional<Sha256Digest> Sha256OfFile(const std::filesystem::path& path, std::string& error);

}  // namespace poprange
