// SDL's key presses and typed text as the keyboard buffer's codes. No SDL
// here, so the tests can pin it: the few key codes it needs are spelt out
// below, and sdl_input.cpp checks them against SDL's own.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keyboard.hpp"
#include "platform/pc_text.hpp"

namespace poprange::sdl {

// SDL key codes: a key that types a character is that character's code; any
// other is its scan code with bit 30 set.
constexpr int32_t KeyFromScancode(int scancode) { return scancode | 1 << 30; }

inline constexpr int32_t kSdlkBackspace = 8;
inline constexpr int32_t kSdlkReturn = 13;
inline constexpr int32_t kSdlkEscape = 27;
inline constexpr int32_t kSdlkCapsLock = KeyFromScancode(57);
inline constexpr int32_t kSdlkF11 = KeyFromScancode(68);
inline constexpr int32_t kSdlkF12 = KeyFromScancode(69);
inline constexpr int32_t kSdlkScrollLock = KeyFromScancode(71);
inline constexpr int32_t kSdlkNumLock = KeyFromScancode(83);
inline constexpr int32_t kSdlkKeypadEnter = KeyFromScancode(88);
inline constexpr int32_t kSdlkRight = KeyFromScancode(79);
inline constexpr int32_t kSdlkLeft = KeyFromScancode(80);
inline constexpr int32_t kSdlkLeftCtrl = KeyFromScancode(224);  // then shift, alt, GUI; right ones to 231
inline constexpr int32_t kSdlkRightGui = KeyFromScancode(231);
inline constexpr int32_t kSdlkAltGr = KeyFromScancode(257);  // SDLK_MODE
inline constexpr uint16_t kSdlModAlt = 0x0100 | 0x0200;

// What one key press means.
enum class KeyMeaning : uint8_t {
  Code,              // the key has a code of its own
  Typed,             // its character, if it has one, comes as text
  Ignored,           // a modifier or a lock key alone
  ToggleFullscreen,  // F11, Alt+Enter
  Screenshot,        // F12
};

struct KeyPress {
  KeyMeaning meaning = KeyMeaning::Typed;
  int code = kKeyOther;  // for KeyMeaning::Code
};

constexpr KeyPress MapKey(int32_t sym, uint16_t modifiers) {
  const bool enter = sym == kSdlkReturn || sym == kSdlkKeypadEnter;
  if (sym == kSdlkF11 || (enter && (modifiers & kSdlModAlt) != 0)) return {KeyMeaning::ToggleFullscreen};
  if (sym == kSdlkF12) return {KeyMeaning::Screenshot};
  if (enter) return {KeyMeaning::Code, kKeyEnter};
  if (sym == kSdlkEscape) return {KeyMeaning::Code, kKeyEscape};
  if (sym == kSdlkBackspace) return {KeyMeaning::Code, kKeyBackspace};
  if (sym == kSdlkLeft) return {KeyMeaning::Code, kKeyLeft};
  if (sym == kSdlkRight) return {KeyMeaning::Code, kKeyRight};
  const bool modifier = (sym >= kSdlkLeftCtrl && sym <= kSdlkRightGui) || sym == kSdlkAltGr;
  const bool lock = sym == kSdlkCapsLock || sym == kSdlkNumLock || sym == kSdlkScrollLock;
  if (modifier || lock) return {KeyMeaning::Ignored};
  return {KeyMeaning::Typed};
}

// Whether a key types a character is the system's call, not the key code's
// (Ctrl+A types nothing, the keypad's 1 only with Num Lock, a dead key
// waits for the next). So a key that may type is held until its text comes
// or does not: SDL queues a key's text right behind the key, and a key that
// typed nothing is pushed as kKeyOther, so that it still ends a wait.
class KeyTranslator {
 public:
  // One key press (repeats too); says what the port must do itself.
  // Keys is anything that takes a code with Push: the keyboard buffer, or
  // the port's events.
  template <typename Keys>
  KeyMeaning KeyDown(int32_t sym, uint16_t modifiers, Keys& keys) {
    Settle(keys);
    const KeyPress press = MapKey(sym, modifiers);
    if (press.meaning == KeyMeaning::Code) keys.Push(press.code);
    untyped_ = press.meaning == KeyMeaning::Typed;
    return press.meaning;
  }

  // Typed text, UTF-8: each character as its key (KeyOfCharacter): printable
  // ASCII as itself, the PC's other characters as its byte, any other as a
  // character the PC has not, which line input says it leaves out.
  template <typename Keys>
  void Text(const char* utf8, Keys& keys) {
    untyped_ = false;
    for (std::string_view text(utf8); !text.empty();) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0) {  // no UTF-8: a key all the same
        keys.Push(kKeyOther);
        text.remove_prefix(1);
        continue;
      }
      const char32_t c = Utf8Character(text, length);
      if (c >= 32) keys.Push(KeyOfCharacter(c));
      text.remove_prefix(length);
    }
  }

  // The events at hand are all handled: a key still without text typed none.
  template <typename Keys>
  void Settle(Keys& keys) {
    if (untyped_) keys.Push(kKeyOther);
    untyped_ = false;
  }

 private:
  bool untyped_ = false;
};

}  // namespace poprange::sdl
