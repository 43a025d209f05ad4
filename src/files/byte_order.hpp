// Numbers as the PC's file formats keep them (BMP, ICO, zip): least
// significant byte first. A read is at an offset the caller has checked is
// inside the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace poprange {

inline uint32_t ReadLe16(std::span<const uint8_t> b, uint64_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8);
}
inline uint32_t ReadLe32(std::span<const uint8_t> b, uint64_t at) {
  return ReadLe16(b, at) | ReadLe16(b, at + 2) << 16;
}
inline uint32_t ReadLe16(std::string_view b, uint64_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
inline uint32_t ReadLe32(std::string_view b, uint64_t at) { return ReadLe16(b, at) | ReadLe16(b, at + 2) << 16; }

// Appended to bytes, a std::vector<uint8_t> or a std::string.
template <class Bytes>
void PutLe16(Bytes& out, uint32_t v) {
  using Byte = typename Bytes::value_type;
  out.push_back(static_cast<Byte>(v & 0xFF));
  out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}
template <class Bytes>
void PutLe32(Bytes& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace poprange
