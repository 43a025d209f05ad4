#include "machine/line_input.hpp"

namespace poprange {

std::string NoticeLeavingOut(std::string_view notice) {
  return std::string(notice) + " (that character is not the PC's: left out)";
}

std::optional<std::string> LineItem(std::string_view line) {
  std::size_t i = line.find_first_not_of(' ');
  // A blank line is a valid empty item, so InputItem accepts a bare Enter.
  if (i == std::string_view::npos) return std::string{};
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    // Only blanks may follow the closing quote.
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(i + 1, close - i - 1));
  }
  // A comma, even a trailing one, starts a second item.
  if (line.find(',', i) != std::string_view::npos) return std::nullopt;
  // For "  ab " i is 2 and last is 3, giving a length of 2.
  const std::size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(i, last - i + 1));
}

Task<Flow> ReadLine(Machine& machine, std::string_view prompt, std::size_t maxLength, std::string& line,
                    NoticeWords notice) {
  TextScreen& text = machine.text;
  for (char c : prompt) text.Put(c);
  machine.ShowText();
  line.clear();
  std::string leftOut;  // the notice while it says a character was left out
  for (;;) {
    const std::optional<int> key = machine.PollKey();
    if (machine.Status() != Flow::Go) co_return machine.Status();
    if (!key) {
      co_await machine.WaitInput();
      if (machine.Status() != Flow::Go) co_return machine.Status();
      continue;
    }
    if (!leftOut.empty()) {
      leftOut.clear();
      machine.ShowNotice(notice);
    }
    if (*key == kKeyEnter) break;
    if (IsNotPc(*key)) {
      // Dropped in silence it would be a name other than the one typed.
      if (!notice.text.empty()) {
        // Said until the next key, in the words of the device now in hand.
        leftOut = NoticeLeavingOut(notice.For(machine.DeviceUsed()).text);
        machine.ShowNotice({leftOut, true});
      }
      continue;
    }
    const std::optional<uint8_t> typed = TypedByte(*key);
    if (*key == kKeyBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      text.RubOut();
    } else if (typed && line.size() < maxLength) {
      line.push_back(static_cast<char>(*typed));
      text.Put(static_cast<char>(*typed));
    }
    machine.ShowText();
  }
  text.NewLine();
  machine.ShowText();
  co_return Flow::Go;
}

std::string ItemSoFar(std::string_view line) {
  if (const std::optional<std::string> one = LineItem(line)) return *one;
  // Reached only for lines that LineItem refuses: " a, b " comes back as "a, b".
  const std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(line.substr(first, last - first + 1));
}

Task<Flow> InputItem(Machine& machine, std::string_view prompt, std::size_t maxLength, std::string& item,
                     NoticeWords notice) {
  for (;;) {
    // Typed straight into item, so that it holds the line so far at any moment.
    if (const Flow f = co_await ReadLine(machine, prompt, maxLength, item, notice); f != Flow::Go) {
      item = ItemSoFar(item);
      co_return f;
    }
    if (std::optional<std::string> one = LineItem(item)) {
      item = std::move(*one);
      co_return Flow::Go;
    }
    machine.WriteLine(kAskAgain);
  }
}

}  // namespace poprange
