#include "platform/keyboard.hpp"

namespace poprange {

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
