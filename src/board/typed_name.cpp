/*
 * Finds a player's name, either by replaying recorded keys through a small line editor or by
 * checking a text sent along.
 */
#include "board/typed_name.hpp"

#include <cstdint>
#include <optional>

#include "machine/line_input.hpp"
#include "platform/keyboard.hpp"

namespace poprange::board {

std::optional<std::string> TypedName(const Script& script, const std::vector<int>& keysWaiting) {
  // One line runs across all the key lists: A, B, Backspace, C, Enter hands AC to LineItem.
  std::string line;
  std::vector<std::vector<int>> typed{keysWaiting};
  typed.insert(typed.end(), script.thenKeys.begin(), script.thenKeys.end());
  for (const std::vector<int>& keys : typed) {
    for (const int key : keys) {
      if (key == kKeyEnter) {
        if (std::optional<std::string> item = LineItem(line)) return item;
        line.clear();  // asked again
      } else if (key == kKeyBackspace) {
        if (!line.empty()) line.pop_back();
      } else if (const std::optional<uint8_t> typed = TypedByte(key); typed && line.size() < kMostNameLength) {
        line.push_back(static_cast<char>(*typed));
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> GivenName(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // For two blanks, AB and a blank, first is 2 and the last non-blank is 3, so 3 - 2 + 1 = 2
  // characters stay.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > kMostNameLength) return std::nullopt;
  for (const char c : text)
    if (c < 32 || c > 126) return std::nullopt;
  return std::string(text);
}

}  // namespace poprange::board
