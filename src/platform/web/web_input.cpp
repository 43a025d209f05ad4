#include "platform/web/web_input.hpp"

#include "platform/keyboard.hpp"
#include "platform/pc_text.hpp"

namespace poprange::web {

namespace {

constexpr std::string_view kIgnored[] = {"Shift",   "Control",    "Alt",  "Meta",         "AltGraph", "CapsLock",
                                         "NumLock", "ScrollLock", "Fn",   "FnLock",       "Hyper",    "Super",
                                         "OS",      "Tab",        "Dead", "Unidentified", "Process",  "Compose"};

// F1 to F24: the browser's (help, reload, full screen, its tools).
bool FunctionKey(std::string_view key) {
  // The length test keeps a plain "F" a letter and guards the reads after it.
  return key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9' &&
         (key.size() == 2 || (key[2] >= '0' && key[2] <= '9'));
}

}  // namespace

std::optional<int> KeyCode(std::string_view key, bool ctrlOrMeta, bool alt) {
  if (ctrlOrMeta || key.empty() || FunctionKey(key)) return std::nullopt;
  // Alt with a named key is the browser's (Alt+Left goes back); Alt with a
  // character may be how a keyboard types it.
  if (alt && key.size() > 1 && static_cast<unsigned char>(key[0]) < 0x80) return std::nullopt;
  for (std::string_view name : kIgnored)
    if (key == name) return std::nullopt;
  if (key == "Escape") return kKeyEscape;
  if (key == "Enter") return kKeyEnter;
  if (key == "Backspace") return kKeyBackspace;
  if (key == "ArrowLeft") return kKeyLeft;
  if (key == "ArrowRight") return kKeyRight;
  // One character, in UTF-8: its key, as the desktop's keyboard gives it.
  if (const std::size_t length = Utf8SequenceLength(key); length == key.size())
    return KeyOfCharacter(Utf8Character(key, length));
  // Named keys (Tab, F1, Delete).
  return kKeyOther;
}

bool TakenFromBrowser(int code, bool waiting) {
  return waiting || code == kKeyEscape || code == kKeyLeft || code == kKeyRight;
}

}  // namespace poprange::web
