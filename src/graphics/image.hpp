// The one picture layout every image shares: word 0 the width in bits
// (w x 8), word 1 the height, then w x h palette indices row by row from
// byte 4. Banks hold several such records at a fixed word stride and are
// addressed by slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/display.hpp"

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

// Words of one record of w x h pixels: two header words and the pixel bytes
// rounded up to whole words.
constexpr std::size_t RecordWords(std::size_t w, std::size_t h) { return 2 + (w * h + 1) / 2; }

// Slots of pictures of one size, each record at a stride of RecordWords.
template <std::size_t Slots, std::size_t Width, std::size_t Height>
struct ImageBank : WordArray<Slots * RecordWords(Width, Height)> {
  static constexpr std::size_t kSlots = Slots;
  static constexpr int kWidth = static_cast<int>(Width), kHeight = static_cast<int>(Height);
  static constexpr std::size_t kStride = RecordWords(Width, Height);
  uint16_t* Slot(int slot) { return this->words.data() + static_cast<std::size_t>(slot) * kStride; }
  const uint16_t* Slot(int slot) const { return this->words.data() + static_cast<std::size_t>(slot) * kStride; }
};

// A non-owning view of any bank, so one function serves banks of every size.
// Two words wide, so it travels in registers.
struct BankRef {
  uint16_t* words;
  std::size_t stride;
  template <std::size_t S, std::size_t W, std::size_t H>
  BankRef(ImageBank<S, W, H>& b) : words(b.words.data()), stride(b.kStride) {}  // NOLINT: on purpose
  uint16_t* Slot(int slot) const { return words + static_cast<std::size_t>(slot) * stride; }
};
struct ConstBankRef {
  const uint16_t* words;
  std::size_t stride;
  template <std::size_t S, std::size_t W, std::size_t H>
  ConstBankRef(const ImageBank<S, W, H>& b) : words(b.words.data()), stride(b.kStride) {}  // NOLINT
  ConstBankRef(BankRef b) : words(b.words), stride(b.stride) {}                            // NOLINT
  const uint16_t* Slot(int slot) const { return words + static_cast<std::size_t>(slot) * stride; }
};

// 320 x 200: header 2560, 200, then pixel (x, y) at byte 4 + 320 y + x.
inline constexpr std::size_t kScreenImageWords = 32002;
using ScreenImage = WordArray<kScreenImageWords>;
inline constexpr std::size_t kScreenPixelOffset = 4;

// Where a drawing lands: the pixels of a full-screen picture in memory, or
// the display's own frame. Both are 320 x 200, one byte a pixel.
class Canvas {
 public:
  Canvas(ScreenImage& image) : pixels_(image.Bytes() + kScreenPixelOffset) {}  // NOLINT: on purpose
  Canvas(DisplayFrame& frame) : pixels_(frame.data()) {}                       // NOLINT
  uint8_t* Pixels() const { return pixels_; }

 private:
  uint8_t* pixels_;
};
class ConstCanvas {
 public:
  ConstCanvas(const ScreenImage& image) : pixels_(image.Bytes() + kScreenPixelOffset) {}  // NOLINT
  ConstCanvas(const DisplayFrame& frame) : pixels_(frame.data()) {}                       // NOLINT
  ConstCanvas(Canvas c) : pixels_(c.Pixels()) {}                                          // NOLINT
  const uint8_t* Pixels() const { return pixels_; }

 private:
  const uint8_t* pixels_;
};

}  // namespace poprange
