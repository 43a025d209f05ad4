// SDL's key presses and typed text as the keyboard buffer's codes.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>

#include "platform/keyboard.hpp"

namespace poprange::sdl {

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
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (enter && (modifiers & KMOD_ALT) != 0)) return {KeyMeaning::ToggleFullscreen};
  if (sym == SDLK_F12) return {KeyMeaning::Screenshot};
  if (enter) return {KeyMeaning::Code, kKeyEnter};
  if (sym == SDLK_ESCAPE) return {KeyMeaning::Code, kKeyEscape};
  if (sym == SDLK_BACKSPACE) return {KeyMeaning::Code, kKeyBackspace};
  if (sym == SDLK_LEFT) return {KeyMeaning::Code, kKeyLeft};
  if (sym == SDLK_RIGHT) return {KeyMeaning::Code, kKeyRight};
  const bool modifier = (sym >= SDLK_LCTRL && sym <= SDLK_RGUI) || sym == SDLK_MODE;
  const bool lock = sym == SDLK_CAPSLOCK || sym == SDLK_NUMLOCKCLEAR || sym == SDLK_SCROLLLOCK;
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

  // Typed text, UTF-8 (PushTyped).
  template <typename Keys>
  void Text(const char* utf8, Keys& keys) {
    untyped_ = false;
    PushTyped(utf8, keys);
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
