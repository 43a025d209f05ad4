// The one picture layout every image shares: word 0 the width in bits
// (w x 8), word 1 the height, then w x h palette indices row by row from
// byte 4. Banks hold several such records at a fixed word stride; the caller
// passes a slot's word offset (slot x stride), never the slot number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace poprange {

template <std::size_t Words>
struct WordArray {
  static constexpr std::size_t kWords = Words;
  std::array<uint16_t, Words> words{};

  // Byte access is how the game addresses pixels: byte 2n + 4 + j * w + i.
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.data()); }
  static constexpr std::size_t ByteSize() { return Words * 2; }
};

// A non-owning view of any bank, so one function serves banks of every size.
struct BankRef {
  uint16_t* words;
  std::size_t count;
  template <std::size_t N>
  BankRef(WordArray<N>& a) : words(a.words.data()), count(N) {}  // NOLINT: implicit on purpose
  uint8_t* Bytes() const { return reinterpret_cast<uint8_t*>(words); }
};
struct ConstBankRef {
  const uint16_t* words;
  std::size_t count;
  template <std::size_t N>
  ConstBankRef(const WordArray<N>& a) : words(a.words.data()), count(N) {}  // NOLINT
  ConstBankRef(BankRef b) : words(b.words), count(b.count) {}               // NOLINT
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words); }
};

template <std::size_t N>
using ImageBank = WordArray<N>;

// Words of one record of w x h pixels: two header words and the pixel bytes
// rounded up to whole words.
constexpr std::size_t RecordWords(std::size_t w, std::size_t h) { return 2 + (w * h + 1) / 2; }

// 320 x 200: header 2560, 200, then pixel (x, y) at byte 4 + 320 y + x.
inline constexpr std::size_t kScreenImageWords = 32002;
using ScreenImage = WordArray<kScreenImageWords>;
inline constexpr std::size_t kScreenPixelOffset = 4;

// "onscreen" in any mix of capitals names the display; anything else names
// the ScreenImage passed beside it.
using DestinationName = std::string_view;
bool NamesDisplay(DestinationName name);

}  // namespace poprange
