/*
 * Takes a single item from a typed line, quoted or plain, and asks again until a line gives one.
 */
#include "platform/line_input.hpp"

namespace poprange {

std::optional<std::string> LineItem(std::string_view line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::string{};
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    // An unclosed quote takes the rest of the line, trailing blanks included.
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    // Only blanks may follow the closing quote.
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    // For "ab" in quotes from i = 0, close is 3, so 2 characters are kept.
    return std::string(line.substr(i + 1, close - i - 1));
  }
  // A comma, even a trailing one, starts a second item.
  if (line.find(',', i) != std::string_view::npos) return std::nullopt;
  // Always found, since line[i] is itself not a blank.
  const std::size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(i, last - i + 1));
}

std::string InputItem(Platform& platform, std::string_view prompt, std::size_t maxLength) {
  for (;;) {
    std::optional<std::string> item = LineItem(platform.ReadLine(prompt, maxLength));
    if (item) return *item;
    platform.WriteLine(kAskAgain);
  }
}

}  // namespace poprange
