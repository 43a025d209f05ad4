#include "platform/keyboard.hpp"

#include "platform/pc_text.hpp"

namespace poprange {

int KeyOfCharacter(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<int>(c);
  if (c < 32) return kKeyOther;  // a control, as typed text never holds
  // Byte 0 is no character a name may hold: a table that did would read as no text.
  if (const std::optional<uint8_t> b = PcByteOf(c); b && *b != 0) return kKeyPc + *b;
  return kKeyNotPc + static_cast<int>(c);
}

std::optional<uint8_t> TypedByte(int code) {
  if (code >= 32 && code < 127) return static_cast<uint8_t>(code);
  if (code > kKeyPc && code < kKeyPc + 256) return static_cast<uint8_t>(code - kKeyPc);
  return std::nullopt;
}

void Keyboard::Push(int code) {
  ++presses_;
  if (observer_) observer_->OnKeyPressed(code);
  if (count_ == kCapacity) return;  // a full buffer drops the key, as a PC's did
  keys_[(head_ + count_) % kCapacity] = code;
  ++count_;
}

std::optional<int> Keyboard::Take() {
  if (count_ == 0) return std::nullopt;
  const int key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace poprange
