// The keyboard buffer: keys in the order pressed, taken oldest first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc_text.hpp"

namespace poprange {

// Key codes: printable ASCII as itself, plus these.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
// Any key with no character of its own (Tab, Up, F1, Delete): it still
// ends a wait for a key, and line input ignores it.
inline constexpr int kKeyOther = 0;
// The left and right arrows steer a replay; to the game they are like any
// key without a character. 256 plus the PC's scan code, beyond every byte.
inline constexpr int kKeyLeft = 256 + 0x4B;
inline constexpr int kKeyRight = 256 + 0x4D;
// A character of the PC's (code page 437) beyond printable ASCII, typed:
// ü, £, § as kKeyPc plus the PC's byte for it.
inline constexpr int kKeyPc = 512;
// A character the PC has not (Ø, €), typed: kKeyNotPc plus its Unicode
// value. Line input leaves it out and says so; to a wait it is a key
// without a character, and a recording keeps it as one.
inline constexpr int kKeyNotPc = 0x1000;

// The code of one typed character (a Unicode value), as above.
int KeyOfCharacter(char32_t c);
// The PC's byte a key types into a line, if it types one.
std::optional<uint8_t> TypedByte(int code);
// Typed text, UTF-8, each character as its key into keys (anything with a
// Push of a code): printable ASCII as itself, the PC's other characters as
// its byte, any other as a character the PC has not, which line input says
// it leaves out. A byte that is no UTF-8 is a key all the same.
template <typename Keys>
void PushTyped(std::string_view utf8, Keys& keys) {
  while (!utf8.empty()) {
    const std::size_t length = Utf8SequenceLength(utf8);
    if (length == 0) {
      keys.Push(kKeyOther);
      utf8.remove_prefix(1);
      continue;
    }
    const char32_t c = Utf8Character(utf8, length);
    if (c >= 32) keys.Push(KeyOfCharacter(c));
    utf8.remove_prefix(length);
  }
}

// The character a key of kKeyNotPc stands for.
inline char32_t NotPcCharacter(int code) { return static_cast<char32_t>(code - kKeyNotPc); }
inline bool IsNotPc(int code) { return code >= kKeyNotPc; }

class KeyObserver {
 public:
  // Every key press, in order, even one a full buffer drops.
  virtual void OnKeyPressed(int code) = 0;

 protected:
  ~KeyObserver() = default;
};

class Keyboard {
 public:
  // A port hands over each key press here.
  void Push(int code);
  // The oldest key, or nothing; never waits.
  std::optional<int> Take();
  bool Empty() const { return count_ == 0; }
  // Every press ever pushed, so a wait can tell that a new one came.
  uint64_t Presses() const { return presses_; }
  // The machine's keyboard tells its input path of every press; null for none.
  void SetObserver(KeyObserver* observer) { observer_ = observer; }

  static constexpr std::size_t kCapacity = 64;  // far more than anyone types ahead

 private:
  std::array<int, kCapacity> keys_{};
  std::size_t head_ = 0, count_ = 0;
  uint64_t presses_ = 0;
  KeyObserver* observer_ = nullptr;
};

}  // namespace poprange
